#include "drill/practice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "drill/controller.hpp"
#include "drill/generate_problems.hpp"
#include "mastery/made_up_history.hpp"
#include "mastery/practice_choice.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using mastery::choosePracticeFacts;
using mastery::Fact;
using mastery::kPracticeSlots;
using mastery::practiceSlotsFor;
using testing::keptAnswersOf;
using testing::MadeUpAnswer;
using testing::MadeUpSheet;
using testing::TestMachine;

// Draws that always take the first of a group: the choice without chance.
double firstOfAny() {
  return 0;
}

bool contains(const std::vector<Fact>& facts, Fact fact) {
  return std::find(facts.begin(), facts.end(), fact) != facts.end();
}

std::vector<Fact> factsOf(const DrillState& state) {
  std::vector<Fact> facts;
  for (int i = 1; i <= kProblemsPerSheet; ++i)
    facts.push_back({state.sheet[i].first, state.sheet[i].second});
  return facts;
}

// The generator's own sheet at 10, from `seed`, as the drill draws it.
DrillState generatorSheetAtTen(TestMachine& machine, int seed) {
  DrillState state;
  state.maxSum = 10;
  machine.console().seedRandom(seed);
  generateProblems(state, machine.console());
  return state;
}

// The practice of `history` placed on `state`, drawn from `machine`.
PracticeRun practiseOn(const std::vector<MadeUpSheet>& history, DrillState& state, TestMachine& machine) {
  PracticeRun run;
  run.summaries = mastery::factSummariesOf(keptAnswersOf(history));
  placePractice(run, state, machine.console());
  return run;
}

// Every fact at 10 asked once, right, on sheets 0 to 63 in reading order, so
// that the oldest right answer is that of 0 + 0.
std::vector<MadeUpSheet> everyFactOnceAtTen() {
  std::vector<MadeUpSheet> sheets;
  for (const Fact fact : mastery::factsInRange(10, 100))
    sheets.push_back({{{fact.first, fact.second, true, 1}}});
  return sheets;
}

TEST(PracticeSlots, FollowTheFactsInRange) {
  const std::pair<float, int> cases[] = {{-5, 0}, {0, 0}, {1, 0},  {1.5f, 0}, {2, 1},       {3, 2},
                                         {4, 3},  {5, 4}, {10, 4}, {20, 4},   {9999999, 4}, {3e7f, 0}};
  for (const auto& [largestSum, slots] : cases)
    EXPECT_EQ(practiceSlotsFor(largestSum), slots) << largestSum;
}

struct ChoiceCase {
  const char* name;
  std::vector<MadeUpSheet> history;
  float largestSum;
  std::vector<Fact> chosen;  // in order
};

// One due missed fact, the most overdue; then the facts never asked; then
// those whose last right answer is the oldest, never another due miss. Never
// beyond the largest sum, never a fact twice.
TEST(PracticeChoice, OneMissThenOldest) {
  std::vector<MadeUpSheet> allRight = everyFactOnceAtTen();
  std::vector<MadeUpSheet> twoMissedLate = allRight;
  twoMissedLate.push_back({{{6, 3, false, 1}}});
  twoMissedLate.push_back({{{2, 7, false, 1}}});
  std::vector<MadeUpSheet> missedNotYetDue = allRight;  // 5 + 5 right after a miss: due 2 sheets on
  missedNotYetDue.push_back({{{5, 5, false, 1}}});
  missedNotYetDue.push_back({{{5, 5, true, 9}}});
  std::vector<MadeUpSheet> missedAtTwelve = allRight;
  missedAtTwelve.push_back({{{8, 4, false, 1}}, 12});
  missedAtTwelve.push_back({{{1, 1, false, 1}}, 12});
  std::vector<MadeUpSheet> fiveMissed = allRight;
  for (const Fact fact : std::vector<Fact>{{3, 3}, {4, 4}, {5, 1}, {6, 1}, {7, 1}})
    fiveMissed.push_back({{{fact.first, fact.second, false, 1}}});

  std::vector<MadeUpSheet> missedNeverRight = allRight;  // 2 + 2 and 3 + 4 were never right
  std::erase_if(missedNeverRight, [](const MadeUpSheet& sheet) {
    const MadeUpAnswer& a = sheet.answers.front();
    return (a.first == 2 && a.second == 2) || (a.first == 3 && a.second == 4);
  });
  missedNeverRight.push_back({{{2, 2, false, 1}, {3, 4, false, 1}}});
  std::vector<MadeUpSheet> onlyMisses = {{{}, 3}};  // every fact at 3 wrong: two slots, one of them used
  for (const Fact fact : mastery::factsInRange(3, 100))
    onlyMisses.front().answers.push_back({fact.first, fact.second, false, 1});

  const ChoiceCase cases[] = {
      {"all right: the oldest four", allRight, 10, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {"missed: the older miss alone", twoMissedLate, 10, {{6, 3}, {0, 0}, {0, 1}, {0, 2}}},
      {"a miss answered right is not due yet", missedNotYetDue, 10, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {"a miss beyond the largest sum waits", missedAtTwelve, 10, {{1, 1}, {0, 0}, {0, 1}, {0, 2}}},
      {"five due: one of them", fiveMissed, 10, {{3, 3}, {0, 0}, {0, 1}, {0, 2}}},
      {"due misses never right are not the oldest right", missedNeverRight, 10, {{2, 2}, {0, 0}, {0, 1}, {0, 2}}},
      {"only misses left: the other slots stay empty", onlyMisses, 3, {{0, 0}}},
      {"never asked before all", {{{{0, 0, true, 1}, {0, 1, true, 1}}, 2}}, 2, {{1, 0}}},
      {"nothing yet", {}, 3, {{0, 0}, {0, 1}}},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const mastery::Mastery known = mastery::masteryOf(keptAnswersOf(c.history));
    const std::vector<Fact> chosen =
        choosePracticeFacts(known, c.largestSum, practiceSlotsFor(c.largestSum), firstOfAny);
    ASSERT_EQ(chosen.size(), c.chosen.size());
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      EXPECT_EQ(chosen[k], c.chosen[k]) << "slot " << k << ": " << chosen[k].first << " + " << chosen[k].second;
      EXPECT_TRUE(mastery::factInRange(chosen[k], c.largestSum));
    }
    EXPECT_EQ(std::set<Fact>(chosen.begin(), chosen.end()).size(), chosen.size());
  }
}

// Misses due on the same sheet are drawn from by the sheet's own random
// numbers, not taken in the order of their addends.
TEST(PracticeChoice, TiedMissesAreDrawn) {
  std::vector<MadeUpSheet> history = everyFactOnceAtTen();
  history.push_back({{{3, 3, false, 1}, {4, 4, false, 1}, {5, 1, false, 1}, {6, 1, false, 1}, {7, 1, false, 1}}});
  const mastery::Mastery known = mastery::masteryOf(keptAnswersOf(history));
  std::map<Fact, int> timesChosen;
  for (int seed = 1; seed <= 100; ++seed) {
    TestMachine machine;
    machine.console().seedRandom(seed);
    const std::function<double()> draw = [&machine] { return machine.console().nextRandom(); };
    const std::vector<Fact> chosen = choosePracticeFacts(known, 10, kPracticeSlots, draw);
    ASSERT_FALSE(chosen.empty());
    ++timesChosen[chosen.front()];
  }
  EXPECT_EQ(timesChosen.size(), 5u) << "each of the five comes first now and then";
  for (const auto& [fact, times] : timesChosen)
    EXPECT_GT(times, 5) << fact.first << " + " << fact.second;
}

// At the largest sums the drill takes, the facts never asked are too many to
// list: they are drawn the generator's way, still within the sum, still
// each once.
TEST(PracticeChoice, HugeSumsDrawTheUnseenFacts) {
  TestMachine machine;
  machine.console().seedRandom(5);
  const std::function<double()> draw = [&machine] { return machine.console().nextRandom(); };
  const mastery::Mastery known = mastery::masteryOf(keptAnswersOf({{{{3, 4, false, 1}}, 9999999}}));
  const std::vector<Fact> chosen = choosePracticeFacts(known, 9999999, practiceSlotsFor(9999999), draw);
  ASSERT_EQ(chosen.size(), static_cast<std::size_t>(kPracticeSlots));
  EXPECT_EQ(chosen[0], (Fact{3, 4})) << "the miss first";
  EXPECT_EQ(std::set<Fact>(chosen.begin(), chosen.end()).size(), chosen.size());
  for (const Fact fact : chosen)
    EXPECT_TRUE(mastery::factInRange(fact, 9999999)) << fact.first << " + " << fact.second;
}

// With a missed fact of the last sheet, every new sheet carries it, whatever
// the seed; the practice facts stand once each, at places that change, and
// every problem stays within the largest sum.
TEST(PracticeSheet, BringsTheMissBackOnTheNextSheet) {
  std::vector<MadeUpSheet> history = everyFactOnceAtTen();
  history.push_back({{{7, 2, false, 1}, {3, 6, true, 1}}});
  std::map<int, int> placesOfTheMiss;
  int ordinarySheetsWithTheMiss = 0;
  constexpr int kSeeds = 300;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    TestMachine machine;
    DrillState state = generatorSheetAtTen(machine, seed);
    const std::vector<Fact> ordinary = factsOf(state);
    ordinarySheetsWithTheMiss += std::count(ordinary.begin(), ordinary.end(), Fact{7, 2}) > 0;

    const PracticeRun run = practiseOn(history, state, machine);
    const std::vector<Fact> practised = factsOf(state);
    ASSERT_EQ(std::count(run.placed.begin(), run.placed.end(), true), kPracticeSlots);
    ASSERT_EQ(std::count(practised.begin(), practised.end(), Fact{7, 2}), 1) << "seed " << seed;
    for (int i = 1; i <= kProblemsPerSheet; ++i) {
      const Problem& p = state.sheet[i];
      ASSERT_LE(p.sum, 10);
      ASSERT_EQ(p.sum, p.first + p.second);
      ASSERT_GE(std::min(p.first, p.second), 0);
      ASSERT_EQ(p.entered, kUnansweredValue);
      const Fact fact{p.first, p.second};
      if (fact == Fact{7, 2}) ++placesOfTheMiss[i];
      if (run.placed[static_cast<std::size_t>(i - 1)]) {
        ASSERT_EQ(std::count(practised.begin(), practised.end(), fact), 1) << "a practice fact stands once";
      } else {
        // The generator's problem, unless it repeated a practice fact.
        const bool repeated =
            std::count(practised.begin(), practised.end(), ordinary[i - 1]) > 0 && ordinary[i - 1] != fact;
        if (!repeated) {
          ASSERT_EQ(fact, ordinary[i - 1]) << "seed " << seed << " problem " << i;
        }
      }
    }
  }
  // Without the practice the miss comes back on a sheet now and then: about
  // 1 - (63/64)^12, 17 % of sheets; never on all of them.
  EXPECT_GT(ordinarySheetsWithTheMiss, kSeeds / 12);
  EXPECT_LT(ordinarySheetsWithTheMiss, kSeeds / 3);
  // Its place is drawn: over 300 sheets every box holds it now and then.
  EXPECT_EQ(placesOfTheMiss.size(), static_cast<std::size_t>(kProblemsPerSheet));
}

// The sheet after one with three misses holds about one of them with the
// practice: the one slot of a missed sum, and now and then the generator's
// own draw. Given every slot, the three would stand on each sheet at once.
TEST(PracticeSheet, ThreeMissesComeBackAboutOneAtATime) {
  std::vector<MadeUpSheet> history = everyFactOnceAtTen();
  history.push_back({{{7, 2, false, 1}, {3, 6, false, 1}, {4, 5, false, 1}, {1, 1, true, 1}, {2, 2, true, 1}}});
  const std::vector<Fact> missed = {{7, 2}, {3, 6}, {4, 5}};
  constexpr int kSeeds = 200;
  int practised = 0;
  int ordinary = 0;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    TestMachine machine;
    DrillState state = generatorSheetAtTen(machine, seed);
    const auto countMissed = [&missed](const std::vector<Fact>& facts) {
      return static_cast<int>(std::count_if(facts.begin(), facts.end(), [&](Fact f) { return contains(missed, f); }));
    };
    ordinary += countMissed(factsOf(state));
    const PracticeRun run = practiseOn(history, state, machine);
    const int onThisSheet = countMissed(factsOf(state));
    ASSERT_GE(onThisSheet, 1) << "seed " << seed << ": the most overdue miss has its slot";
    practised += onThisSheet;
  }
  const double practisedMean = static_cast<double>(practised) / kSeeds;
  const double ordinaryMean = static_cast<double>(ordinary) / kSeeds;
  // The generator alone: 12 draws of 64 facts, 3 of them missed, 0.56 a sheet.
  EXPECT_GT(ordinaryMean, 0.3);
  EXPECT_LT(ordinaryMean, 0.8);
  // One by the practice and the generator's eight others now and then: about
  // 1.3. All three at once would be 3 and more.
  EXPECT_GT(practisedMean, 1.0);
  EXPECT_LT(practisedMean, 1.7);
}

// Without --practice the drill's sheets are the generator's, draw for draw:
// the new-sheet step of the drill against generateProblems alone, many seeds,
// several sheets each.
TEST(PracticeSheet, OffLeavesEverySheetAsTheGenerators) {
  for (int seed = 1; seed <= 200; ++seed) {
    TestMachine drill;
    TestMachine reference;
    DrillState state;
    DrillState expected;
    const DrillOptions options{static_cast<double>(seed)};
    ASSERT_EQ(options.practice, nullptr);
    runPhase(DrillPhase::Setup, state, drill.console(), options);
    expected.maxSum = state.maxSum;
    reference.console().seedRandom(seed);
    for (int sheet = 0; sheet < 3; ++sheet) {
      runPhase(DrillPhase::NewSheet, state, drill.console(), options);
      generateProblems(expected, reference.console());
      for (int i = 1; i <= kProblemsPerSheet; ++i) {
        ASSERT_EQ(state.sheet[i].first, expected.sheet[i].first) << "seed " << seed << " sheet " << sheet;
        ASSERT_EQ(state.sheet[i].second, expected.sheet[i].second);
        ASSERT_EQ(state.sheet[i].sum, expected.sheet[i].sum);
      }
      drill.console().disarmKeyTrap();
    }
    // The generator stands at the same place afterwards too.
    ASSERT_EQ(drill.console().nextRandom(), reference.console().nextRandom());
  }
}

// Through the drill: the same seed and the same history give the same sheets;
// a miss judged in this run is due on its next sheet, and its answer there
// is marked as practice.
TEST(PracticeSheet, SeededRunRepeatsAndLearnsFromItsOwnAnswers) {
  class Recorded final : public AnswerLog {
   public:
    void sheetStarted(const SheetStart&) override {}
    void answerJudged(const JudgedAnswer& answer) override { answers.push_back(answer); }
    void sheetEnded(const SheetFinish&) override {}
    std::vector<JudgedAnswer> answers;
  };
  const std::vector<KeptAnswer> history = keptAnswersOf(everyFactOnceAtTen());
  std::vector<std::vector<Fact>> runs[2];
  for (auto& sheets : runs) {
    TestMachine machine;
    DrillState state;
    PracticeRun run;
    run.summaries = mastery::factSummariesOf(history);
    Recorded recorded;
    PracticeLog log(run, recorded);
    DrillOptions options{42.0};
    options.practice = &run;
    runPhase(DrillPhase::Setup, state, machine.console(), options);
    for (int sheet = 1; sheet <= 3; ++sheet) {
      runPhase(DrillPhase::NewSheet, state, machine.console(), options);
      machine.console().disarmKeyTrap();
      sheets.push_back(factsOf(state));
      log.sheetStarted({"Ada", "2027-01-05T09:0" + std::to_string(sheet) + ":00+01:00", 42, sheet, 10});
      // The child misses problem 12 of sheet 1; the rest is right and quick.
      for (int i = 1; i <= kProblemsPerSheet; ++i) {
        const bool right = !(sheet == 1 && i == 12);
        log.answerJudged({i, state.sheet[i].first, state.sheet[i].second, right ? "1" : "", right, 1.0, false});
      }
      log.sheetEnded({});
    }
    const Fact missed = sheets[0][11];
    EXPECT_EQ(std::count(sheets[1].begin(), sheets[1].end(), missed), 1);
    const auto marked =
        std::find_if(recorded.answers.begin() + 12, recorded.answers.begin() + 24, [&](const JudgedAnswer& a) {
          return Fact{a.first, a.second} == missed;
        });
    ASSERT_NE(marked, recorded.answers.begin() + 24);
    EXPECT_TRUE(marked->practice);
    EXPECT_EQ(std::count_if(recorded.answers.begin(), recorded.answers.end(),
                            [](const JudgedAnswer& a) { return a.practice; }),
              3 * kPracticeSlots);
    int asked = 0;
    for (const auto& [key, fact] : run.summaries.facts)
      asked += fact.asked;
    EXPECT_EQ(asked, static_cast<int>(history.size()) + 36);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace tallywick
