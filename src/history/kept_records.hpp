// What a store keeps, made from what the drill tells: the same for every
// store (SQLite here, IndexedDB on the page, memory in tests), so that they
// cannot drift apart.
#pragma once

#include <vector>

#include "history/answer_log.hpp"
#include "history/records.hpp"

namespace tallywick {

KeptSheet keptSheet(const SheetStart& sheet);
KeptAnswer keptAnswer(const SheetStart& sheet, const JudgedAnswer& answer);
void finishKeptSheet(KeptSheet& sheet, const SheetFinish& finish);
void finishKeptAnswer(KeptAnswer& answer, const SheetFinish& finish);

// Keeps the history in memory, oldest first, exactly as a store reads it
// back. A sheet is kept with its first answer, as a store keeps it.
class MemoryAnswerLog final : public AnswerLog {
 public:
  void sheetStarted(const SheetStart& sheet) override;
  void answerJudged(const JudgedAnswer& answer) override;
  void sheetEnded(const SheetFinish& finish) override;
  void lastAnswerJudged(const JudgedAnswer& answer, const SheetFinish& finish) override;

  std::vector<KeptSheet> sheets;
  std::vector<KeptAnswer> answers;

 private:
  void finishOpenSheet(const SheetFinish& finish);

  SheetStart open_;
  bool isOpen_ = false;
  bool kept_ = false;  // the open sheet has its first answer
  std::size_t firstAnswer_ = 0;
};

}  // namespace tallywick
