/*
 * Overwrites some problems of a freshly generated sheet with chosen facts, and feeds each judged
 * answer back into the summaries from which the next sheet's facts are chosen. The run is the
 * state both halves share: placing records which places were filled, and the log reads them to
 * mark an answer before passing it on. A sheet must therefore be placed and then started in the
 * log before its answers are judged.
 */
#include "drill/practice.hpp"

#include <algorithm>
#include <functional>

#include "drill/generate_problems.hpp"
#include "history/kept_records.hpp"
#include "mastery/practice_choice.hpp"

namespace tallywick {

namespace {

using mastery::Fact;

bool contains(const std::vector<Fact>& facts, Fact fact) {
  return std::find(facts.begin(), facts.end(), fact) != facts.end();
}

}  // namespace

std::array<bool, kProblemsPerSheet> placePracticeFacts(const std::vector<Fact>& facts, DrillState& state,
                                                       Console& console) {
  std::array<bool, kProblemsPerSheet> placed{};
  for (const Fact fact : facts) {
    int place = 0;
    do {
      // A draw of 0.5 gives 6 + 1, place 7. A taken place is drawn again, so more than twelve
      // facts would never finish.
      place = std::min(kProblemsPerSheet, static_cast<int>(console.nextRandom() * kProblemsPerSheet) + 1);
    } while (placed[static_cast<std::size_t>(place - 1)]);
    placed[static_cast<std::size_t>(place - 1)] = true;
    Problem& problem = state.sheet[place];
    problem.first = fact.first;
    problem.second = fact.second;
    problem.sum = fact.first + fact.second;
    problem.entered = kUnansweredValue;
  }
  for (int i = 1; i <= kProblemsPerSheet; ++i) {
    if (placed[static_cast<std::size_t>(i - 1)]) continue;
    Problem& problem = state.sheet[i];
    // A fresh pair may itself be a practice fact, so it is checked again; some pair within the
    // maximum must lie outside the facts for this to end.
    while (contains(facts, Fact{problem.first, problem.second})) {
      do {
        problem.first = addendFor(state.maxSum, console.nextRandom());
        problem.second = addendFor(state.maxSum, console.nextRandom());
        problem.sum = problem.first + problem.second;
      } while (state.maxSum < problem.sum);
    }
  }
  return placed;
}

void placePractice(PracticeRun& run, DrillState& state, Console& console) {
  // Cleared before the early return, or a sheet without slots would keep the last sheet's marks.
  run.placed = {};
  const int slots = mastery::practiceSlotsFor(state.maxSum);
  if (slots == 0) return;
  const std::function<double()> draw = [&console] { return console.nextRandom(); };
  const std::vector<Fact> facts =
      mastery::choosePracticeFacts(mastery::masteryOfSummaries(run.summaries), state.maxSum, slots, draw);
  run.placed = placePracticeFacts(facts, state, console);
}

void PracticeRun::practise(DrillState& state, Console& console) {
  placePractice(*this, state, console);
}

void PracticeLog::sheetStarted(const SheetStart& sheet) {
  run_.sheet = sheet;
  next_.sheetStarted(sheet);
}

JudgedAnswer PracticeLog::marked(const JudgedAnswer& answer) {
  JudgedAnswer marked = answer;
  const int place = answer.problem;
  marked.practice = place >= 1 && place <= kProblemsPerSheet && run_.placed[static_cast<std::size_t>(place - 1)];
  addKeptAnswer(run_.summaries, keptAnswer(run_.sheet, marked));
  return marked;
}

void PracticeLog::answerJudged(const JudgedAnswer& answer) {
  next_.answerJudged(marked(answer));
}

// Passed on as one call, so the next log can still keep both in one write.
void PracticeLog::lastAnswerJudged(const JudgedAnswer& answer, const SheetFinish& finish) {
  next_.lastAnswerJudged(marked(answer), finish);
}

void PracticeLog::sheetEnded(const SheetFinish& finish) {
  next_.sheetEnded(finish);
}

}  // namespace tallywick
