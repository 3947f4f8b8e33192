// The program's side of the printed files: it finds the drawing module and
// hands it the document. No cairo here.
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "paper/paper_module.hpp"
#include "paper/render.hpp"

// Weak, so that a program without the drawing code linked in sees null and
// loads the module instead.
extern "C" const tallywick::paper::PaperModule* tallywick_paper_module() __attribute__((weak));

namespace tallywick::paper {

namespace {

// Next to the program (a build tree), then where it is installed, as for the
// SDL module; never the current folder or a place the environment names.
std::vector<std::filesystem::path> modulePlaces() {
  std::vector<std::filesystem::path> places;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back(program.parent_path() / kPaperModuleFile);
    places.push_back(program.parent_path() / TALLYWICK_PAPER_MODULE_FROM_PROGRAM / kPaperModuleFile);
  }
  places.push_back(std::filesystem::path(TALLYWICK_PAPER_MODULE_INSTALLED) / kPaperModuleFile);
  return places;
}

const PaperModule* loadFrom(const std::filesystem::path& place) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(place, error)) return nullptr;
  void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  using Entry = const PaperModule* (*)();
  void* symbol = dlsym(library, kPaperModuleEntry);
  Entry entry = nullptr;
  if (symbol != nullptr) std::memcpy(&entry, &symbol, sizeof entry);
  const PaperModule* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr || module->interface != kPaperModuleInterface) {
    dlclose(library);
    return nullptr;
  }
  return module;
}

const PaperModule* loadModule() {
  if (tallywick_paper_module != nullptr) return tallywick_paper_module();
  for (const std::filesystem::path& place : modulePlaces()) {
    if (const PaperModule* module = loadFrom(place)) return module;
  }
  return nullptr;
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
