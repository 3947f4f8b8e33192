// The drawing half of the printed pages, in a module of its own
// (tallywick-paper.so): cairo, Pango, fontconfig and libpaper. The program
// loads it only to write a file, so a start of the drill maps none of them and
// the title shows as fast as before.
#pragma once

#include <cstddef>
#include <string>

#include "paper/page_shapes.hpp"
#include "paper/paper_size.hpp"
#include "paper/render.hpp"

namespace tallywick::paper {

// Changes whenever PaperModule does, so a module left from another build is
// refused rather than called wrongly.
inline constexpr int kPaperModuleInterface = 2;

// No exception crosses the module's edge: a failure comes back as the
// reason, which the program puts into the sentence that WriteError carries.
// The module only draws: the program makes, names and removes the files, so
// that what a signal must clean up is known to the program alone.
struct PaperModule {
  int interface = kPaperModuleInterface;
  // A PDF of every page, or a PNG of page `page`, into the open file `fd`.
  bool (*drawDocument)(const Document& document, FileFormat format, std::size_t page, int fd,
                       std::string& error) = nullptr;
  PaperSize (*systemPaperSize)() = nullptr;
};

inline constexpr const char* kPaperModuleEntry = "tallywick_paper_module";
inline constexpr const char* kPaperModuleFile = "tallywick-paper.so";

// The module's own work, for its entry and for tests that link it in.
// Throws std::runtime_error with the reason.
void drawDocumentWithCairo(const Document& document, FileFormat format, std::size_t page, int fd);
PaperSize systemPaperSizeFromSettings();

}  // namespace tallywick::paper

// Defined by the drawing code; a program that links it in (the tests) uses it
// directly instead of loading the module.
extern "C" const tallywick::paper::PaperModule* tallywick_paper_module();
