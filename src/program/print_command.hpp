// `--print FILE`: the drill's sheets on paper, written and done, without the
// drill: no terminal, no window, no sound.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "drill/controller.hpp"
#include "paper/paper_size.hpp"

namespace tallywick {

struct PrintOptions {
  std::filesystem::path file;
  int sheets = 1;
  // The first sheet printed, counted from 1 as the drill counts a run's
  // sheets: sheets 1 and 2 done on screen, the next ones printed from 3.
  int firstSheet = 1;
  std::optional<paper::PaperSize> paper;  // nothing: the system's
  bool large = false;
  bool answerKey = true;
};

// Writes the sheets the drill would show for the options' seed (the time of
// day's without one) and largest sum, and says on standard output which seed
// it used. Returns the exit status: 0, or 1 when the file could not be
// written (the reason on standard error).
int runPrintCommand(const PrintOptions& print, const DrillOptions& drill);

}  // namespace tallywick
