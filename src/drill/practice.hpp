// The practice of missed facts (--practice): the facts mastery chooses from
// the child's own history put at random places of a sheet, the rest drawn as
// ever. Off, nothing here runs and every sheet is the generator's alone.
#pragma once

#include <array>
#include <vector>

#include "console/console.hpp"
#include "drill/controller.hpp"
#include "history/answer_log.hpp"
#include "history/fact_summary.hpp"
#include "history/records.hpp"
#include "mastery/fact_model.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

// What the practice carries through a run: the summaries of the child's
// answers (the kept history, then this run's as they are judged) and the
// places of the sheet on screen that hold practice facts.
struct PracticeRun final : SheetPractice {
  FactSummaries summaries;
  std::array<bool, kProblemsPerSheet> placed{};
  SheetStart sheet;
  void practise(DrillState& state, Console& console) override;
};

// After the generator has made the sheet: the practice facts at places drawn
// at random, and each of the generator's problems that repeats one of them
// drawn again the generator's way. Returns which places hold them.
std::array<bool, kProblemsPerSheet> placePracticeFacts(const std::vector<mastery::Fact>& facts, DrillState& state,
                                                       Console& console);

// The choice and the placing for the next sheet, from the run's answers.
void placePractice(PracticeRun& run, DrillState& state, Console& console);

// Stands between the drill and its history: marks the practice problems'
// answers and adds every answer of the run to the summaries for the next
// sheet's choice.
class PracticeLog final : public AnswerLog {
 public:
  PracticeLog(PracticeRun& run, AnswerLog& next) : run_(run), next_(next) {}
  void sheetStarted(const SheetStart& sheet) override;
  void answerJudged(const JudgedAnswer& answer) override;
  void sheetEnded(const SheetFinish& finish) override;
  void lastAnswerJudged(const JudgedAnswer& answer, const SheetFinish& finish) override;

 private:
  // The answer marked, and kept for the next sheet's choice.
  JudgedAnswer marked(const JudgedAnswer& answer);

  PracticeRun& run_;
  AnswerLog& next_;
};

}  // namespace tallywick
