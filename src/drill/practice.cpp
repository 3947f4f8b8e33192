#include "drill/practice.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "drill/generate_problems.hpp"
#include "history/kept_records.hpp"

namespace tallywick {

namespace {

using mastery::Fact;
using mastery::FactRecord;

// Above this the whole numbers no longer all fit single precision, and a
// practised fact could not be asked as it was kept.
constexpr float kLargestPracticeSum = 16777216;
// Up to this many facts in range, the facts never asked are listed; above
// it they are found by drawing pairs the generator's way.
constexpr double kListedFacts = 100000;
constexpr int kTriesForUnseenFact = 64;

bool contains(const std::vector<Fact>& facts, Fact fact) {
  return std::find(facts.begin(), facts.end(), fact) != facts.end();
}

// Takes facts from `group` at random, without putting any back.
void takeAtRandom(std::vector<Fact> group, std::vector<Fact>& chosen, int slots, const std::function<double()>& draw) {
  while (!group.empty() && static_cast<int>(chosen.size()) < slots) {
    const auto index = std::min(group.size() - 1, static_cast<std::size_t>(draw() * static_cast<double>(group.size())));
    chosen.push_back(group[index]);
    group.erase(group.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

std::vector<Fact> dueFacts(const mastery::Mastery& mastery, float largestSum) {
  std::vector<const FactRecord*> due;
  for (const auto& [fact, record] : mastery.facts)
    if (record.dueSheet >= 0 && record.dueSheet <= mastery.sheets && mastery::factInRange(fact, largestSum))
      due.push_back(&record);
  std::stable_sort(due.begin(), due.end(),
                   [](const FactRecord* a, const FactRecord* b) { return a->dueSheet < b->dueSheet; });
  std::vector<Fact> facts;
  for (const FactRecord* record : due)
    facts.push_back(record->fact);
  return facts;
}

void takeUnseen(const mastery::Mastery& mastery, float largestSum, std::vector<Fact>& chosen, int slots,
                const std::function<double()>& draw) {
  if (mastery::factCountInRange(largestSum) <= kListedFacts) {
    std::vector<Fact> unseen;
    for (const Fact fact : mastery::factsInRange(largestSum, static_cast<std::size_t>(kListedFacts)))
      if (!mastery.facts.contains(fact)) unseen.push_back(fact);
    takeAtRandom(std::move(unseen), chosen, slots, draw);
    return;
  }
  for (int tries = 0; tries < kTriesForUnseenFact && static_cast<int>(chosen.size()) < slots; ++tries) {
    const Fact fact{addendFor(largestSum, draw()), addendFor(largestSum, draw())};
    if (mastery::factInRange(fact, largestSum) && !mastery.facts.contains(fact) && !contains(chosen, fact))
      chosen.push_back(fact);
  }
}

void takeOldestRight(const mastery::Mastery& mastery, float largestSum, std::vector<Fact>& chosen, int slots,
                     const std::function<double()>& draw) {
  std::map<int, std::vector<Fact>> byLastRight;
  for (const auto& [fact, record] : mastery.facts)
    if (mastery::factInRange(fact, largestSum) && !contains(chosen, fact))
      byLastRight[record.lastRightSheet].push_back(fact);
  for (auto& [sheet, group] : byLastRight) {
    if (static_cast<int>(chosen.size()) >= slots) break;
    takeAtRandom(std::move(group), chosen, slots, draw);
  }
}

}  // namespace

int practiceSlotsFor(float largestSum) {
  if (!(largestSum >= 2) || largestSum > kLargestPracticeSum) return 0;
  const double slots = std::floor(mastery::factCountInRange(largestSum) / kFactsPerPracticeSlot);
  return static_cast<int>(std::min<double>(kPracticeSlots, slots));
}

std::vector<Fact> choosePracticeFacts(const mastery::Mastery& mastery, float largestSum, int slots,
                                      const std::function<double()>& draw) {
  std::vector<Fact> chosen = dueFacts(mastery, largestSum);
  if (static_cast<int>(chosen.size()) >= slots) {
    chosen.resize(static_cast<std::size_t>(std::max(0, slots)));
    return chosen;
  }
  takeUnseen(mastery, largestSum, chosen, slots, draw);
  takeOldestRight(mastery, largestSum, chosen, slots, draw);
  return chosen;
}

std::array<bool, kProblemsPerSheet> placePracticeFacts(const std::vector<Fact>& facts, DrillState& state,
                                                       Console& console) {
  std::array<bool, kProblemsPerSheet> placed{};
  for (const Fact fact : facts) {
    int place = 0;
    do {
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
  run.placed = {};
  const int slots = practiceSlotsFor(state.maxSum);
  if (slots == 0) return;
  const std::function<double()> draw = [&console] { return console.nextRandom(); };
  const std::vector<Fact> facts = choosePracticeFacts(mastery::masteryOf(run.answers), state.maxSum, slots, draw);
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
  run_.answers.push_back(keptAnswer(run_.sheet, marked));
  return marked;
}

void PracticeLog::answerJudged(const JudgedAnswer& answer) {
  next_.answerJudged(marked(answer));
}

void PracticeLog::lastAnswerJudged(const JudgedAnswer& answer, const SheetFinish& finish) {
  next_.lastAnswerJudged(marked(answer), finish);
}

void PracticeLog::sheetEnded(const SheetFinish& finish) {
  next_.sheetEnded(finish);
}

}  // namespace tallywick
