// The drill's one door to whatever keeps its history. It is told of each
// sheet's start and end and of each judged answer at the moment they happen,
// and never while a problem waits. A log that fails goes quiet: the drill
// never learns of it.
#pragma once

#include "history/records.hpp"

namespace tallywick {

class AnswerLog {
 public:
  virtual ~AnswerLog() = default;
  virtual void sheetStarted(const SheetStart& sheet) = 0;
  virtual void answerJudged(const JudgedAnswer& answer) = 0;
  virtual void sheetEnded(const SheetFinish& finish) = 0;
};

// Keeps nothing: --no-history, and a drill run without a store.
class NoAnswerLog final : public AnswerLog {
 public:
  void sheetStarted(const SheetStart&) override {}
  void answerJudged(const JudgedAnswer&) override {}
  void sheetEnded(const SheetFinish&) override {}
};

}  // namespace tallywick
