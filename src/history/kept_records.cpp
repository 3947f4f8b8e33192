/*
 * Builds kept records from what the drill tells and gathers them in memory. A sheet's start is
 * only remembered; the first judgement after it adds the sheet, and every judged answer carries
 * its own copy of that sheet. A finish must therefore be written into the sheet and into each of
 * its answers.
 */
#include "history/kept_records.hpp"

namespace tallywick {

// Score and time stay empty and the end stays Running until finishKeptSheet fills them.
KeptSheet keptSheet(const SheetStart& sheet) {
  KeptSheet kept;
  kept.child = sheet.child;
  kept.started = sheet.started;
  kept.seed = sheet.seed;
  kept.sheet = sheet.sheetNumber;
  kept.largestSum = sheet.largestSum;
  return kept;
}

KeptAnswer keptAnswer(const SheetStart& sheet, const JudgedAnswer& answer) {
  KeptAnswer kept;
  kept.sheet = keptSheet(sheet);
  kept.problem = answer.problem;
  kept.first = answer.first;
  kept.second = answer.second;
  kept.typed = answer.typed;
  kept.right = answer.right;
  kept.seconds = answer.seconds;
  kept.practice = answer.practice;
  return kept;
}

void finishKeptSheet(KeptSheet& sheet, const SheetFinish& finish) {
  sheet.score = finish.score;
  sheet.elapsedSeconds = finish.elapsedSeconds;
  sheet.clockStopped = finish.clockStopped;
  sheet.end = finish.end;
}

void finishKeptAnswer(KeptAnswer& answer, const SheetFinish& finish) {
  finishKeptSheet(answer.sheet, finish);
}

void MemoryAnswerLog::sheetStarted(const SheetStart& sheet) {
  open_ = sheet;
  isOpen_ = true;
  kept_ = false;
}

void MemoryAnswerLog::answerJudged(const JudgedAnswer& answer) {
  if (!isOpen_) return;
  if (!kept_) {
    sheets.push_back(keptSheet(open_));
    // The open sheet's answers run from here to the end of the list: after one full sheet of
    // twelve, the next begins at 12.
    firstAnswer_ = answers.size();
    kept_ = true;
  }
  answers.push_back(keptAnswer(open_, answer));
}

void MemoryAnswerLog::lastAnswerJudged(const JudgedAnswer& answer, const SheetFinish& finish) {
  answerJudged(answer);
  if (isOpen_ && kept_) finishOpenSheet(finish);
}

void MemoryAnswerLog::finishOpenSheet(const SheetFinish& finish) {
  finishKeptSheet(sheets.back(), finish);
  for (std::size_t at = firstAnswer_; at < answers.size(); ++at)
    finishKeptAnswer(answers[at], finish);
}

void MemoryAnswerLog::sheetEnded(const SheetFinish& finish) {
  // Without an answer the sheet was never added, and sheets.back() would be an earlier sheet or
  // none at all.
  if (isOpen_ && kept_) finishOpenSheet(finish);
  isOpen_ = false;
}

}  // namespace tallywick
