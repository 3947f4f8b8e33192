#include "mastery/fact_model.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "mastery/made_up_history.hpp"

namespace tallywick::mastery {
namespace {

using testing::keptAnswersOf;
using testing::MadeUpAnswer;
using testing::MadeUpSheet;

// Quick answers of other facts, so that the child's typing time for one digit
// is about a second (the five fastest: 0.9 to 1.1 s).
std::vector<MadeUpAnswer> typingOfOneDigit() {
  return {{1, 1, true, 0.9}, {1, 2, true, 1.0}, {2, 1, true, 1.0}, {2, 2, true, 1.0}, {1, 3, true, 1.1}};
}

struct StateCase {
  const char* name;
  std::vector<MadeUpAnswer> answersOf4Plus3;  // each on a sheet of its own
  FactState state;
  int asked;
  int right;
};

// The state of 4 + 3 after its answers, with a typing time of a second.
TEST(FactModel, StateFromTheLatestAnswers) {
  const StateCase cases[] = {
      {"never asked", {}, FactState::NotSeen, 0, 0},
      {"one wrong", {{4, 3, false, 5}}, FactState::Missed, 1, 0},
      {"quick twice, then wrong", {{4, 3, true, 1}, {4, 3, true, 1}, {4, 3, false, 1}}, FactState::Missed, 3, 2},
      {"quick once is not yet known", {{4, 3, true, 1.2}}, FactState::Slow, 1, 1},
      {"quick twice", {{4, 3, true, 1.2}, {4, 3, true, 2.9}}, FactState::Known, 2, 2},
      {"quick, then counted out", {{4, 3, true, 1.2}, {4, 3, true, 3.5}}, FactState::Slow, 2, 2},
      {"counted, then quick", {{4, 3, true, 3.5}, {4, 3, true, 1.2}}, FactState::Slow, 2, 2},
      {"missed, then quick twice", {{4, 3, false, 1}, {4, 3, true, 1}, {4, 3, true, 1}}, FactState::Known, 3, 2},
      {"quick, wrong, quick", {{4, 3, true, 1}, {4, 3, false, 1}, {4, 3, true, 1}}, FactState::Slow, 3, 2},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MadeUpSheet> sheets = {{typingOfOneDigit()}};
    for (const MadeUpAnswer& answer : c.answersOf4Plus3)
      sheets.push_back({{answer}});
    const Mastery mastery = masteryOf(keptAnswersOf(sheets));
    const FactRecord record = mastery.recordOf({4, 3});
    EXPECT_EQ(record.state, c.state) << stateName(record.state);
    EXPECT_EQ(record.asked, c.asked);
    EXPECT_EQ(record.right, c.right);
    EXPECT_EQ(record.wrong, c.asked - c.right);
  }
}

// A child who types slowly is not slow at every fact: the recall time is what
// is left after the child's own typing time for that many digits.
TEST(FactModel, RecallLeavesOutTheChildsTyping) {
  struct Case {
    const char* name;
    double fastestOneDigit;  // the child's typing of one digit
    double fastestTwoDigits;
    double answerSeconds;  // each of two right answers
    float first;
    float second;
    FactState state;
  };
  const Case cases[] = {
      {"quick typist, quick answer", 1.0, 1.5, 2.5, 4, 3, FactState::Known},
      {"quick typist, counted answer", 1.0, 1.5, 3.5, 4, 3, FactState::Slow},
      {"slow typist, the same seconds known", 3.0, 4.0, 4.5, 4, 3, FactState::Known},
      {"slow typist, counted answer", 3.0, 4.0, 5.5, 4, 3, FactState::Slow},
      {"two digits measured against two", 1.0, 1.8, 3.5, 6, 7, FactState::Known},
      {"two digits, counted", 1.0, 1.5, 5.5, 6, 7, FactState::Slow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MadeUpAnswer> typing;
    for (int k = 0; k < 5; ++k) {
      typing.push_back({1, static_cast<float>(k), true, c.fastestOneDigit});
      typing.push_back({5, static_cast<float>(5 + k), true, c.fastestTwoDigits});
    }
    const std::vector<MadeUpSheet> sheets = {
        {typing}, {{{c.first, c.second, true, c.answerSeconds}}}, {{{c.first, c.second, true, c.answerSeconds}}}};
    const Mastery mastery = masteryOf(keptAnswersOf(sheets));
    EXPECT_DOUBLE_EQ(mastery.typing.forDigits(1), c.fastestOneDigit);
    EXPECT_DOUBLE_EQ(mastery.typing.forDigits(2), c.fastestTwoDigits);
    const FactRecord record = mastery.recordOf({c.first, c.second});
    EXPECT_EQ(record.state, c.state) << stateName(record.state);
    ASSERT_EQ(record.recentRecallSeconds.size(), 2u);
    const double typed = c.first + c.second >= 10 ? c.fastestTwoDigits : c.fastestOneDigit;
    EXPECT_NEAR(record.recentRecallSeconds[0], c.answerSeconds - typed, 1e-9);
  }
}

// A child who counts out every sum of two digits: its two-digit answers are
// not taken for typing, which costs at most twice a digit's.
TEST(FactModel, TypingOfALengthNeverQuickIsCapped) {
  std::vector<MadeUpAnswer> answers;
  for (int k = 0; k < 5; ++k) {
    answers.push_back({1, static_cast<float>(k), true, 1.0});
    answers.push_back({5, static_cast<float>(5 + k), true, 5.0});
  }
  const std::vector<MadeUpSheet> sheets = {{answers}, {answers}, {{{6, 7, true, 4.5}}}, {{{6, 7, true, 4.5}}}};
  const Mastery mastery = masteryOf(keptAnswersOf(sheets));
  EXPECT_DOUBLE_EQ(mastery.typing.forDigits(1), 1.0);
  EXPECT_DOUBLE_EQ(mastery.typing.forDigits(2), 2.0);
  EXPECT_EQ(mastery.recordOf({1, 3}).state, FactState::Known);
  EXPECT_EQ(mastery.recordOf({5, 5}).state, FactState::Slow);
  EXPECT_EQ(mastery.recordOf({6, 7}).state, FactState::Slow);
}

// The typing time is the median of the five fastest right answers of that
// length: one lucky answer typed ahead does not set it, wrong ones never do.
TEST(FactModel, TypingTimeIsTheMedianOfTheFiveFastest) {
  const std::vector<MadeUpSheet> sheets = {{{{1, 1, true, 0.2},
                                             {1, 2, true, 1.4},
                                             {2, 1, true, 1.2},
                                             {3, 1, true, 1.6},
                                             {2, 2, true, 1.3},
                                             {1, 3, true, 9.0},
                                             {3, 3, false, 0.1},
                                             {4, 4, true, 8.0}}}};
  const Mastery mastery = masteryOf(keptAnswersOf(sheets));
  EXPECT_DOUBLE_EQ(mastery.typing.forDigits(1), 1.3);  // of 0.2, 1.2, 1.3, 1.4, 1.6
  EXPECT_DOUBLE_EQ(mastery.typing.forDigits(2), 0);    // none of two digits
}

// The right answers' times kept are the latest few, oldest first.
TEST(FactModel, KeepsTheLatestRightTimes) {
  std::vector<MadeUpSheet> sheets;
  for (const double seconds : {5.0, 4.0, 3.0, 2.0, 1.0})
    sheets.push_back({{{2, 5, true, seconds}}});
  sheets.push_back({{{2, 5, false, 0.5}}});
  const FactRecord record = masteryOf(keptAnswersOf(sheets)).recordOf({2, 5});
  EXPECT_EQ(record.recentRightSeconds, (std::vector<double>{3.0, 2.0, 1.0}));
  EXPECT_EQ(record.lastRightSheet, 4);
  EXPECT_EQ(record.lastAskedSheet, 5);
}

struct SpacingCase {
  const char* name;
  // The answers of 6 + 2, each as (sheet, right, seconds); other sheets
  // between them answer other facts.
  std::vector<std::tuple<int, bool, double>> answers;
  int dueSheet;
};

// A missed fact is due on the next sheet; while it is answered right, after
// 2 sheets, then after 4, and every 4 after that; known, it is no longer due.
TEST(FactModel, MissedFactsComeBackAtGrowingIntervals) {
  const SpacingCase cases[] = {
      {"never missed", {{0, true, 1}, {1, true, 9}}, -1},
      {"missed", {{0, false, 1}}, 1},
      {"missed on sheet 5", {{5, false, 1}}, 6},
      {"missed, right once", {{0, false, 1}, {1, true, 1}}, 3},
      {"missed, right quick twice: known", {{0, false, 1}, {1, true, 1}, {3, true, 1}}, -1},
      {"missed, slow, quick", {{0, false, 1}, {1, true, 9}, {3, true, 1}}, 7},
      {"missed, slow three times", {{0, false, 1}, {1, true, 9}, {3, true, 9}, {7, true, 9}}, 11},
      {"missed, right late", {{0, false, 1}, {4, true, 9}}, 6},
      {"missed again starts over", {{0, false, 1}, {1, true, 9}, {3, false, 1}}, 4},
      {"known, then missed", {{0, true, 1}, {1, true, 1}, {2, false, 1}}, 3},
  };
  for (const SpacingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MadeUpSheet> sheets(12, MadeUpSheet{typingOfOneDigit()});
    for (const auto& [sheet, right, seconds] : c.answers)
      sheets[static_cast<std::size_t>(sheet)].answers.push_back({6, 2, right, seconds});
    const Mastery mastery = masteryOf(keptAnswersOf(sheets));
    EXPECT_EQ(mastery.sheets, 12);
    EXPECT_EQ(mastery.recordOf({6, 2}).dueSheet, c.dueSheet);
  }
}

// A sheet is one sheet however its answers come: two drills at once write
// theirs between each other's.
TEST(FactModel, InterleavedSheetsAreCountedOnce) {
  std::vector<KeptAnswer> answers = keptAnswersOf({{{{1, 1}, {1, 2}}}, {{{2, 1}, {2, 2}}}});
  std::swap(answers[1], answers[2]);  // sheet 1, sheet 2, sheet 1, sheet 2
  const Mastery mastery = masteryOf(answers);
  EXPECT_EQ(mastery.sheets, 2);
  EXPECT_EQ(mastery.recordOf({1, 2}).lastAskedSheet, 0);
  EXPECT_EQ(mastery.recordOf({2, 2}).lastAskedSheet, 1);
}

TEST(FactModel, LargestSumIsTheLargestOfTheSheets) {
  const Mastery mastery = masteryOf(keptAnswersOf({{{{1, 1}}, 12}, {{{1, 1}}, 18}, {{{1, 1}}, 10}}));
  EXPECT_EQ(mastery.largestSum, 18);
  EXPECT_EQ(masteryOf({}).sheets, 0);
}

// The facts the generator can ask: counted by formula, listed, and tested
// one by one, all three against a count of every pair.
TEST(FactsInRange, AgreeWithEveryPair) {
  for (const float largestSum :
       {-5.0f, -0.5f, 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 9.0f, 10.0f, 10.5f, 13.0f, 20.0f, 25.0f, 40.0f}) {
    SCOPED_TRACE(largestSum);
    int pairs = 0;
    int pairsFrom5To12 = 0;
    for (float first = -6; first <= 45; ++first)
      for (float second = -6; second <= 45; ++second) {
        // What the generator can draw: addends from 0 up to below the largest
        // sum (0 alone up to 1), the sum no larger than it.
        const bool drawable = largestSum >= 0 && first >= 0 && second >= 0 && (first < largestSum || first == 0) &&
                              (second < largestSum || second == 0) && first + second <= largestSum;
        EXPECT_EQ(factInRange({first, second}, largestSum), drawable) << first << " + " << second;
        pairs += drawable;
        pairsFrom5To12 += drawable && first + second >= 5 && first + second <= 12;
      }
    EXPECT_EQ(factCountInRange(largestSum), pairs);
    EXPECT_EQ(factsInRange(largestSum, 10000).size(), static_cast<std::size_t>(pairs));
    EXPECT_EQ(factCountWithSums(largestSum, 5, 12), pairsFrom5To12);
  }
  EXPECT_EQ(factCountInRange(10), 64);
  EXPECT_TRUE(factsInRange(1000, 100).empty()) << "too many to list";
  EXPECT_EQ(factCountInRange(1e6f), 1e6 + 1e6 * (1e6 + 1) / 2 - 1);
}

}  // namespace
}  // namespace tallywick::mastery
