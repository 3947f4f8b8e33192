// A Document written to a file by cairo: PDF with its fonts embedded, SVG or
// PNG, drawn by one routine in points with the text set by Pango.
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

// Writes the document to `path` through a temporary file in the same folder,
// renamed over `path` only when all of it is written, so a failure leaves no
// part of a file behind and an older file as it was. A PDF holds every page;
// an SVG or PNG holds one, so pages after the first go to NAME-2.svg,
// NAME-3.svg and so on beside it. Throws WriteError.
void writeDocument(const Document& document, const std::filesystem::path& path, FileFormat format);

// The system's paper: libpaper's setting (PAPERSIZE, PAPERCONF or
// /etc/papersize) when there is one, else the locale's (LC_PAPER), else A4.
// Letter where the setting says Letter, A4 for everything else (see
// paperSizeFrom).
PaperSize systemPaperSize();

}  // namespace tallywick::paper
