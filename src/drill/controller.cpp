#include "drill/controller.hpp"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "clock/elapsed_clock.hpp"
#include "clock/records.hpp"
#include "console/pc_keys.hpp"
#include "drill/answer_entry.hpp"
#include "drill/generate_problems.hpp"
#include "drill/title_setup.hpp"
#include "history/time_stamp.hpp"
#include "sheet/grid_frame.hpp"
#include "sheet/problem_cells.hpp"

namespace tallywick {

namespace {

// Nothing on the screen says what the keys do at the end of a sheet.
constexpr std::string_view kSheetDoneTitle = "Space: new sheet, /: largest sum, Esc: end";

DrillPhase newSheet(DrillState& state, Console& console, SheetLog& sheetLog, SheetPractice* practice) {
  stopPoint(console);
  generateProblems(state, console);
  if (practice != nullptr) practice->practise(state, console);
  stopPoint(console);
  drawHeader(console);
  stopPoint(console);
  layOutSheet(state, console);
  stopPoint(console);
  startClock(state, console);
  logSheetStart(sheetLog, state.maxSum, localTimeStampNow());
  stopPoint(console);
  state.currentProblem = 0;
  stopPoint(console);
  console.armKeyTrap();
  return DrillPhase::Answering;
}

DrillPhase answerSheet(DrillState& state, Console& console, SheetLog& sheetLog) {
  for (;;) {
    stopPoint(console);
    state.currentProblem = state.currentProblem + 1;
    stopPoint(console);
    state.answerText.clear();
    stopPoint(console);
    if (state.currentProblem == kSheetDoneIndex) return DrillPhase::SheetDone;
    stopPoint(console);
    drawHighlight(state, console, static_cast<int>(state.currentProblem));
    stopPoint(console);
    answerProblem(state, console, sheetLog);
  }
}

DrillPhase sheetDone(DrillState& state, Console& console, SheetLog& sheetLog) {
  stopPoint(console);
  console.setTitle(kSheetDoneTitle);
  for (;;) {
    stopPoint(console);
    showElapsedTime(state, console);
    // The first time shown at the end of a sheet is the one its history
    // keeps; later keys move the clock on screen, not the kept sheet.
    logSheetDone(sheetLog, state.score, state.elapsedSeconds, state.clockStopped == 1);
    // The clock stands still while the command key is awaited, so only
    // input (an F1 press too) ends each wait.
    for (;;) {
      stopPoint(console);
      console.wakeAt(kWakeOnInputOnly);
      const bool keyWaiting = console.keyPending();
      stopPoint(console);
      if (keyWaiting) break;
    }
    stopPoint(console);
    state.lastKey = console.readKey();
    stopPoint(console);
    if (state.lastKey == key_text::kEsc) return DrillPhase::Ended;
    stopPoint(console);
    if (state.lastKey == key_text::kSpace) return DrillPhase::NewScreen;
    stopPoint(console);
    if (state.lastKey == key_text::kSlash) return DrillPhase::ResetMaximum;
  }
}

DrillPhase newScreen(DrillState& state, Console& console, SheetLog& sheetLog) {
  stopPoint(console);
  console.disarmKeyTrap();
  // Space or "/" leave the sheet; with fewer than twelve judged only F1 can
  // have brought it here.
  logSheetLeft(sheetLog, state.score, state.elapsedSeconds, state.clockStopped == 1, SheetEnd::Stopped);
  console.setTitle("");
  clearCells(state, console);
  if (state.clockStopped == 1) {
    state.clockStopped = 0;
  } else {
    updateRecords(state, console);
  }
  state.elapsedSeconds = 0;
  state.score = 0;
  return DrillPhase::NewSheet;
}

DrillPhase resetMaximum(DrillState& state, Console& console) {
  stopPoint(console);
  askMaxSum(state, console);
  stopPoint(console);
  // Going by way of NewScreen clears the cells and settles the old sheet's records before problems
  // are drawn under the new maximum.
  return DrillPhase::NewScreen;
}

// How the end of the program cuts short a sheet that is still open.
SheetEnd sheetEndOf(EndCause cause) {
  switch (cause) {
    case EndCause::Break:
      return SheetEnd::Break;
    case EndCause::DisplayClosed:
      return SheetEnd::Signal;
    case EndCause::FatalError:
      return SheetEnd::Error;
    case EndCause::Program:
      break;
  }
  // The drill itself ends only by Esc at the end of a sheet.
  return SheetEnd::Esc;
}

}  // namespace

void onStopKey(DrillState& state) {
  state.clockStopped = 1;
  throw StopClock{};
}

DrillPhase runPhase(DrillPhase phase, DrillState& state, Console& console, const DrillOptions& options) {
  SheetLog none;
  return runPhase(phase, state, console, options, none);
}

DrillPhase runPhase(DrillPhase phase, DrillState& state, Console& console, const DrillOptions& options,
                    SheetLog& sheetLog) {
  switch (phase) {
    case DrillPhase::Title:
      showTitleScreen(console);
      return DrillPhase::Setup;
    case DrillPhase::Setup:
      sheetLog.seed = setUpDrill(
          state, console, [&state] { onStopKey(state); }, options.seed);
      if (options.largestSum) state.maxSum = *options.largestSum;
      return DrillPhase::NewSheet;
    case DrillPhase::NewSheet:
      return newSheet(state, console, sheetLog, options.practice);
    case DrillPhase::Answering:
      return answerSheet(state, console, sheetLog);
    case DrillPhase::SheetDone:
      return sheetDone(state, console, sheetLog);
    case DrillPhase::NewScreen:
      return newScreen(state, console, sheetLog);
    case DrillPhase::ResetMaximum:
      return resetMaximum(state, console);
    case DrillPhase::Ended:
      break;
  }
  // Told at the moment of Esc, not after the last tune has played out.
  logSheetLeft(sheetLog, state.score, state.elapsedSeconds, state.clockStopped == 1, SheetEnd::Esc);
  console.endProgram(kExitNormal);
}

void runDrill(Console& console, const DrillOptions& options) {
  DrillState state;
  SheetLog sheetLog;
  sheetLog.log = options.log;
  sheetLog.child = options.child;
  DrillPhase phase = DrillPhase::Title;
  try {
    for (;;) {
      try {
        phase = runPhase(phase, state, console, options, sheetLog);
      } catch (const StopClock&) {
        phase = DrillPhase::SheetDone;
      }
    }
  } catch (const ProgramEnd& end) {
    // Every end passes here, after the display is given back and before the
    // process ends: the open sheet is told how it was left.
    logSheetLeft(sheetLog, state.score, state.elapsedSeconds, state.clockStopped == 1, sheetEndOf(end.cause));
    throw;
  }
}

std::optional<double> seedFromText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // strtod needs a terminating null, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // Stopping short of the end rejects "12abc"; the finite test rejects "inf", "nan" and "1e999",
  // which overflows to infinity.
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace tallywick
