// The drill's one door to whatever keeps its history. It is told of each
// sheet's start and end and of each judged answer at the moment they happen,
// and never while a problem waits. A log that fails goes quiet: the drill
// never learns of it.
//
// A sheet whose twelve answers were judged ends with its twelfth answer:
// lastAnswerJudged tells both, for a log to keep in one write, so that
// nothing after it (a signal, a closed window) can lose the sheet's score
// and time. What follows only adds to it: sheetEnded is told of such a sheet
// again only when F1 pressed afterwards took it out of the records, with the
// same score and time and the clock stopped.
#pragma once

#include "history/records.hpp"

namespace tallywick {

class AnswerLog {
 public:
  virtual ~AnswerLog() = default;
  virtual void sheetStarted(const SheetStart& sheet) = 0;
  virtual void answerJudged(const JudgedAnswer& answer) = 0;
  virtual void sheetEnded(const SheetFinish& finish) = 0;
  // A log that cannot keep the two in one write keeps them one after the other.
  virtual void lastAnswerJudged(const JudgedAnswer& answer, const SheetFinish& finish) {
    answerJudged(answer);
    sheetEnded(finish);
  }
};

// Keeps nothing: --no-history, and a drill run without a store.
class NoAnswerLog final : public AnswerLog {
 public:
  void sheetStarted(const SheetStart&) override {}
  void answerJudged(const JudgedAnswer&) override {}
  void sheetEnded(const SheetFinish&) override {}
};

}  // namespace tallywick
