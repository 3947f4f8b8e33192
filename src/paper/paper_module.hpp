// The drawing half of the printed pages, in a module of its own
// (tallywick-paper.so): cairo, Pango, fontconfig and libpaper. The program
// loads it only to write a file, so a start of the drill maps none of them and
// the title shows as fast as before.
#pragma once

#include <filesystem>
#include <string>

#include "paper/page_shapes.hpp"
#include "paper/paper_size.hpp"
#include "paper/render.hpp"

namespace tallywick::paper {

// Changes whenever PaperModule does, so a module left from another build is
// refused rather than called wrongly.
inline constexpr int kPaperModuleInterface = 1;

// No exception crosses the module's edge: a failure comes back as the
// sentence that WriteError carries.
struct PaperModule {
  int interface = kPaperModuleInterface;
  bool (*writeDocument)(const Document& document, const std::filesystem::path& path, FileFormat format,
                        std::string& error) = nullptr;
  PaperSize (*systemPaperSize)() = nullptr;
};

inline constexpr const char* kPaperModuleEntry = "tallywick_paper_module";
inline constexpr const char* kPaperModuleFile = "tallywick-paper.so";

// The module's own work, for its entry and for tests that link it in.
void writeDocumentWithCairo(const Document& document, const std::filesystem::path& path, FileFormat format);
PaperSize systemPaperSizeFromSettings();

}  // namespace tallywick::paper

// Defined by the drawing code; a program that links it in (the tests) uses it
// directly instead of loading the module.
extern "C" const tallywick::paper::PaperModule* tallywick_paper_module();
