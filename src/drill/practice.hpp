// The practice of missed facts (--practice): up to four facts of the child's
// own history put at random places of a sheet, the rest drawn as ever. Off,
// nothing here runs and every sheet is the generator's alone.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "console/console.hpp"
#include "drill/controller.hpp"
#include "history/answer_log.hpp"
#include "history/records.hpp"
#include "mastery/fact_model.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

// A third of the sheet: enough to bring the missed facts back and reach the
// ones not asked lately, while most problems stay the generator's surprise.
inline constexpr int kPracticeSlots = 4;

// Each practice fact needs this many facts in range, so that the generator's
// own problems can still steer clear of it: a largest sum of 2 (four facts)
// gets one practice fact, 5 and above get all four.
inline constexpr int kFactsPerPracticeSlot = 4;

// How many practice facts a sheet at this largest sum carries: none below a
// largest sum of 2 and where whole numbers no longer fit single precision.
int practiceSlotsFor(float largestSum);

// The facts for the next sheet: first the missed facts that are due (the
// most overdue first), then the facts whose last right answer is the oldest,
// a fact never asked counting as older than any. Ties are broken by `draw`,
// a number in [0, 1) each time, so a seeded run repeats.
std::vector<mastery::Fact> choosePracticeFacts(const mastery::Mastery& mastery, float largestSum, int slots,
                                               const std::function<double()>& draw);

// What the practice carries through a run: the child's answers (the kept
// history, then this run's as they are judged) and the places of the sheet
// on screen that hold practice facts.
struct PracticeRun final : SheetPractice {
  std::vector<KeptAnswer> answers;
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
// answers and keeps every answer of the run for the next sheet's choice.
class PracticeLog final : public AnswerLog {
 public:
  PracticeLog(PracticeRun& run, AnswerLog& next) : run_(run), next_(next) {}
  void sheetStarted(const SheetStart& sheet) override;
  void answerJudged(const JudgedAnswer& answer) override;
  void sheetEnded(const SheetFinish& finish) override;

 private:
  PracticeRun& run_;
  AnswerLog& next_;
};

}  // namespace tallywick
