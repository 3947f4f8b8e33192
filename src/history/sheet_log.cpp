#include "history/sheet_log.hpp"

#include <utility>

namespace tallywick {

namespace {

constexpr int kAnswersPerSheet = 12;

}  // namespace

AnswerLog& noAnswerLog() {
  static NoAnswerLog none;
  return none;
}

void logSheetStart(SheetLog& sheetLog, float largestSum, std::string started) {
  ++sheetLog.sheetsStarted;
  sheetLog.open = true;
  sheetLog.judged = 0;
  sheetLog.log->sheetStarted(
      SheetStart{sheetLog.child, std::move(started), sheetLog.seed, sheetLog.sheetsStarted, largestSum});
}

void logJudgement(SheetLog& sheetLog, const JudgedAnswer& answer) {
  if (!sheetLog.open) return;
  ++sheetLog.judged;
  sheetLog.log->answerJudged(answer);
}

void logSheetLeft(SheetLog& sheetLog, float score, std::int16_t elapsedSeconds, bool clockStopped, SheetEnd cut) {
  if (!sheetLog.open) return;
  sheetLog.open = false;
  const SheetEnd end = sheetLog.judged >= kAnswersPerSheet ? SheetEnd::AllJudged : cut;
  sheetLog.log->sheetEnded(SheetFinish{score, elapsedSeconds, clockStopped, end});
}

}  // namespace tallywick
