// The program's side of the printed files: it makes the files, writes SVG
// itself and has the drawing module draw PDF and PNG into them. No cairo here.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "modules/module_loader.hpp"
#include "paper/paper_module.hpp"
#include "paper/part_files.hpp"
#include "paper/render.hpp"
#include "paper/svg_writer.hpp"

// Weak, so that a program without the drawing code linked in sees null and
// loads the module instead.
extern "C" const tallywick::paper::PaperModule* tallywick_paper_module() __attribute__((weak));

namespace tallywick::paper {

namespace {

const PaperModule* loadModule() {
  if (tallywick_paper_module != nullptr) return tallywick_paper_module();
  // Where the SDL module is looked for; a module that is there but cannot be
  // used reads as a missing one, which is what the error for a file says.
  return loadModuleFrom<PaperModule>(modulePlaces(kPaperModuleFile), kPaperModuleEntry, kPaperModuleInterface).module;
}

const PaperModule* paperModule() {
  static const PaperModule* const module = loadModule();
  return module;
}

}  // namespace

std::optional<FileFormat> formatFromPath(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".pdf") return FileFormat::Pdf;
  if (extension == ".svg") return FileFormat::Svg;
  if (extension == ".png") return FileFormat::Png;
  return std::nullopt;
}

namespace {

// NAME.svg for the first page, NAME-2.svg for the second, and so on.
std::filesystem::path pagePath(const std::filesystem::path& path, std::size_t index) {
  if (index == 0) return path;
  std::filesystem::path numbered = path;
  numbered.replace_filename(path.stem().string() + "-" + std::to_string(index + 1) + path.extension().string());
  return numbered;
}

void writeAll(const PartFiles& files, int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) files.fail(written < 0 ? std::strerror(errno) : "nothing could be written");
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

void drawWithTheModule(const PartFiles& files, const Document& document, FileFormat format, std::size_t page, int fd) {
  const PaperModule* module = paperModule();
  if (module == nullptr)
    files.fail(std::string("the drawing module ") + kPaperModuleFile +
               " is missing or does not load (cairo and Pango)");
  std::string error;
  if (!module->drawDocument(document, format, page, fd, error)) files.fail(error);
}

}  // namespace

void writeDocument(const Document& document, const std::filesystem::path& path, FileFormat format) {
  const std::size_t files = format == FileFormat::Pdf ? 1 : document.pages.size();
  if (files == 0) throw WriteError("cannot write \"" + path.string() + "\": the document has no page");
  std::vector<std::filesystem::path> targets;
  for (std::size_t k = 0; k < files; ++k)
    targets.push_back(pagePath(path, k));
  PartFiles parts(std::move(targets));
  for (std::size_t k = 0; k < files; ++k) {
    const int fd = parts.open(k);
    if (format == FileFormat::Svg) {
      writeAll(parts, fd, svgOfPage(document.pages[k], document.title));
    } else {
      drawWithTheModule(parts, document, format, k, fd);
    }
    parts.close(k);
  }
  parts.commit();
}

PaperSize systemPaperSize() {
  const PaperModule* module = paperModule();
  return module != nullptr ? module->systemPaperSize() : kA4;
}

}  // namespace tallywick::paper

#if defined(TALLYWICK_SANITIZE)
// fontconfig loses a few hundred bytes of its configuration as it first reads
// it, which LeakSanitizer would count against every program that prints; the
// leak is fontconfig's, not ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
// Nor say so on standard error, where the program's own messages go.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif
