/*
 * Passes a sheet's start, judgements and end on to the log, holding back the twelfth judgement
 * until its finish is known. A start opens the sheet, and leaving closes it; judgements outside
 * that span are dropped.
 */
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
  // A twelfth answer or finish left from the sheet before would otherwise be told as this one's.
  sheetLog.twelfth.reset();
  sheetLog.keptFinish.reset();
  sheetLog.log->sheetStarted(
      SheetStart{sheetLog.child, std::move(started), sheetLog.seed, sheetLog.sheetsStarted, largestSum});
}

void logJudgement(SheetLog& sheetLog, const JudgedAnswer& answer) {
  if (!sheetLog.open || sheetLog.judged >= kAnswersPerSheet) return;
  ++sheetLog.judged;
  if (sheetLog.judged == kAnswersPerSheet) {
    sheetLog.twelfth = answer;
    return;
  }
  sheetLog.log->answerJudged(answer);
}

void logSheetDone(SheetLog& sheetLog, float score, std::int16_t elapsedSeconds, bool clockStopped) {
  // Nothing is held before the twelfth judgement or once it has been told, so logSheetLeft can
  // call this whether or not the end was shown.
  if (!sheetLog.twelfth) return;
  const JudgedAnswer last = std::move(*sheetLog.twelfth);
  sheetLog.twelfth.reset();
  sheetLog.keptFinish = SheetFinish{score, elapsedSeconds, clockStopped, SheetEnd::AllJudged};
  sheetLog.log->lastAnswerJudged(last, *sheetLog.keptFinish);
}

void logSheetLeft(SheetLog& sheetLog, float score, std::int16_t elapsedSeconds, bool clockStopped, SheetEnd cut) {
  if (!sheetLog.open) return;
  // Left before its end was shown (a signal in the twelfth answer's tune):
  // the header's last time is the sheet's.
  logSheetDone(sheetLog, score, elapsedSeconds, clockStopped);
  sheetLog.open = false;
  // The twelfth answer already told the end. If it told 41 seconds with the clock running, and the
  // sheet is left at 50 with it stopped, the log hears 41 and stopped; with no such change it
  // hears nothing more.
  if (const std::optional<SheetFinish> kept = sheetLog.keptFinish) {
    if (clockStopped && !kept->clockStopped)
      sheetLog.log->sheetEnded(SheetFinish{kept->score, kept->elapsedSeconds, true, SheetEnd::AllJudged});
    return;
  }
  sheetLog.log->sheetEnded(SheetFinish{score, elapsedSeconds, clockStopped, cut});
}

}  // namespace tallywick
