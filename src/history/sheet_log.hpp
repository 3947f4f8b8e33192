// The drill's side of its answer log: what it tells the log beyond its own
// state, kept across the phases of a run. The drill calls these at the
// moments they name; the log behind them is never null (NoAnswerLog keeps
// nothing).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "history/answer_log.hpp"
#include "history/records.hpp"

namespace tallywick {

// Keeps nothing, for a drill run without a store. It has no state, so one
// is shared.
AnswerLog& noAnswerLog();

struct SheetLog {
  AnswerLog* log = &noAnswerLog();
  std::string child;
  double seed = 0;        // the run's, as --seed takes it
  int sheetsStarted = 0;  // in this run
  bool open = false;      // a sheet has started and has not been left
  int judged = 0;         // answers judged on the open sheet
  // The twelfth answer, held from its judgement until the header shows the
  // sheet's time at its end, then told with that time.
  std::optional<JudgedAnswer> twelfth;
  // What the twelfth answer told of the sheet's end, once told.
  std::optional<SheetFinish> keptFinish;
};

void logSheetStart(SheetLog& sheetLog, float largestSum, std::string started);
void logJudgement(SheetLog& sheetLog, const JudgedAnswer& answer);
// The sheet's end is on the screen: its clock shows the time it keeps. The
// held twelfth answer is told with the score and that time; nothing else.
void logSheetDone(SheetLog& sheetLog, float score, std::int16_t elapsedSeconds, bool clockStopped);
// The open sheet is left. All twelve judged make it AllJudged, whatever
// follows, and keep the score and time that the twelfth answer told; only a
// clock stopped since then is told. Otherwise `cut` says what cut it short.
// Nothing when no sheet is open.
void logSheetLeft(SheetLog& sheetLog, float score, std::int16_t elapsedSeconds, bool clockStopped, SheetEnd cut);

}  // namespace tallywick
