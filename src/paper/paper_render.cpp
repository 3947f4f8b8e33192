// The program's side of the printed files: it finds the drawing module and
// hands it the document. No cairo here.
#include <algorithm>
#include <cctype>
#include <string>

#include "modules/module_loader.hpp"
#include "paper/paper_module.hpp"
#include "paper/render.hpp"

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

void writeDocument(const Document& document, const std::filesystem::path& path, FileFormat format) {
  const PaperModule* module = paperModule();
  if (module == nullptr)
    throw WriteError("cannot write \"" + path.string() + "\": the drawing module " + kPaperModuleFile +
                     " is missing or does not load (cairo and Pango)");
  std::string error;
  if (!module->writeDocument(document, path, format, error)) throw WriteError(error);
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
