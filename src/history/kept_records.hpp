// What a store keeps, made from what the drill tells: the same for every
// store (SQLite here, IndexedDB on the page, memory in tests), so that they
// cannot drift apart.
#pragma once

#include <concepts>
#include <tuple>
#include <type_traits>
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
// What an answer repeats of the sheet it was given in, field for field in the
// same order for both records: assigning the one to the other copies a sheet
// into its answers, or an answer's sheet out of it.
template <typename Sheet>
requires std::same_as<std::remove_const_t<Sheet>, KeptSheet>
auto sheetFields(Sheet& sheet) {
  return std::tie(sheet.child, sheet.started, sheet.seed, sheet.sheet, sheet.largestSum, sheet.score,
                  sheet.elapsedSeconds, sheet.clockStopped, sheet.end);
}
template <typename Answer>
requires std::same_as<std::remove_const_t<Answer>, KeptAnswer>
auto sheetFields(Answer& answer) {
  return std::tie(answer.child, answer.started, answer.seed, answer.sheet, answer.largestSum, answer.sheetScore,
                  answer.sheetSeconds, answer.clockStopped, answer.sheetEnd);
}

class MemoryAnswerLog final : public AnswerLog {
 public:
  void sheetStarted(const SheetStart& sheet) override;
  void answerJudged(const JudgedAnswer& answer) override;
  void sheetEnded(const SheetFinish& finish) override;

  std::vector<KeptSheet> sheets;
  std::vector<KeptAnswer> answers;

 private:
  SheetStart open_;
  bool isOpen_ = false;
  bool kept_ = false;  // the open sheet has its first answer
  std::size_t firstAnswer_ = 0;
};

}  // namespace tallywick
