/*
 * Turns the command line's choices into one worksheet request, lays the sheets out, writes them to
 * the file and then prints a line with the options that repeat the seed and first sheet. Choices
 * left open are settled before the layout starts, so the line printed at the end names the seed
 * and paper really used. Failures while laying out or writing end in one line on standard error
 * and a failing status.
 */
#include "program/print_command.hpp"

#include <cstdio>
#include <exception>
#include <string>

#include "console/clock_ticks.hpp"
#include "console/console.hpp"
#include "console/system_clock.hpp"
#include "paper/render.hpp"
#include "paper/worksheet_layout.hpp"
#include "program/drilled_worksheets.hpp"
#include "program/run_program.hpp"

namespace tallywick {

namespace {

void sayError(const std::string& line) {
  std::fprintf(stderr, "tallywick: %s\n", line.c_str());
}

// The drill's own seed when none is given: the time of day at start.
double timeOfDaySeed() {
  SystemClock clock;
  return tickTimeOfDay(clock.ticksSinceMidnight());
}

std::string sheetsText(int sheets) {
  return std::to_string(sheets) + (sheets == 1 ? " sheet" : " sheets");
}

// As the drill writes numbers, without the sign position's space.
std::string largestSumText(float largestSum) {
  // A leading space is dropped, so " 20" becomes "20" and the sentence has no double space.
  std::string text = numberText(largestSum);
  if (text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

int runPrintCommand(const PrintOptions& print, const DrillOptions& drill) {
  // A path whose ending names no known format is written as a PDF.
  const paper::FileFormat format = paper::formatFromPath(print.file).value_or(paper::FileFormat::Pdf);
  paper::WorksheetRequest request;
  request.seed = drill.seed ? *drill.seed : timeOfDaySeed();
  request.largestSum = drill.largestSum.value_or(kDefaultMaxSum);
  request.sheets = print.sheets;
  request.firstSheet = print.firstSheet;
  request.paper = print.paper ? *print.paper : paper::systemPaperSize();
  request.large = print.large;
  request.answerKey = print.answerKey;
  try {
    paper::writeDocument(layOutDrilledWorksheets(request), print.file, format);
  } catch (const paper::WriteError& e) {
    // This error's own text is printed as it is, while the general handler below adds the file's
    // name.
    sayError(e.what());
    return kExitOutputFailed;
  } catch (const std::exception& e) {
    sayError("cannot write \"" + print.file.string() + "\": " + e.what());
    return kExitOutputFailed;
  }
  const std::string seed = paper::seedText(request.seed);
  const std::string from = print.firstSheet > 1 ? " from sheet " + std::to_string(print.firstSheet) : "";
  // With seed text 1234 and first sheet 3 this gives "--seed 1234 --first-sheet 3"; from sheet 1
  // the second option is left out.
  const std::string again =
      "--seed " + seed + (print.firstSheet > 1 ? " --first-sheet " + std::to_string(print.firstSheet) : "");
  std::printf("%s of seed %s%s, largest sum %s, on %s%s: %s (%s makes them again)\n", sheetsText(print.sheets).c_str(),
              seed.c_str(), from.c_str(), largestSumText(request.largestSum).c_str(),
              std::string(request.paper.name).c_str(), print.answerKey ? " with the answers" : "",
              print.file.string().c_str(), again.c_str());
  // Output is buffered, so a full disk or closed pipe may show only at the flush; the status then
  // reports failure although the sheets are already written.
  return std::fflush(stdout) == 0 ? kExitNormal : kExitOutputFailed;
}

}  // namespace tallywick
