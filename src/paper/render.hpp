// A Document written to a file: PDF with its fonts embedded and PNG drawn by
// cairo, in one routine in points with the text set by Pango; SVG by our own
// writer, as the web page shows it, with its titles and its text as text.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "paper/page_shapes.hpp"
#include "paper/paper_size.hpp"

namespace tallywick::paper {

enum class FileFormat { Pdf, Svg, Png };

// By the name's extension, in any case: .pdf, .svg or .png.
std::optional<FileFormat> formatFromPath(const std::filesystem::path& path);

// A file that could not be written; what() is a sentence that names it.
struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A PNG's resolution: enough for a printed page to be read at its full size.
inline constexpr double kPngDotsPerInch = 150;

// Writes the document to `path` through hidden part files in the same folder,
// renamed over their targets only when all of them are written, so a failure
// or a stopping signal leaves no part of a file behind and older files as they
// were. A PDF holds every page; an SVG or PNG holds one, so pages after the
// first go to NAME-2.svg, NAME-3.svg and so on beside it. Throws WriteError.
void writeDocument(const Document& document, const std::filesystem::path& path, FileFormat format);

// The system's paper: libpaper's setting (PAPERSIZE, PAPERCONF or
// /etc/papersize) when there is one, else the locale's (LC_PAPER), else A4.
// Letter where the setting says Letter, A4 for everything else (see
// paperSizeFrom).
PaperSize systemPaperSize();

}  // namespace tallywick::paper
