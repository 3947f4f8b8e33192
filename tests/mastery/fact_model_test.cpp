#include "mastery/fact_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <span>
#include <string>

#include "mastery/made_up_history.hpp"

namespace tallywick::mastery {
namespace {

using testing::keptAnswersOf;
using testing::MadeUpAnswer;
using testing::MadeUpSheet;

constexpr std::size_t kProblemsPerSheetInTest = 12;

// Quick answers of other facts, so that the child's typing time for one digit
// is about a second (the five fastest: 0.9 to 1.1 s).
std::vector<MadeUpAnswer> typingOfOneDigit() {
  return {{1, 1, true, 0.9}, {1, 2, true, 1.0}, {2, 1, true, 1.0}, {2, 2, true, 1.0}, {1, 3, true, 1.1}};
}

struct StateCase {
  const char* name;
  std::vector<MadeUpAnswer> answersOf4Plus3;  // each on a sheet of its own
  FactState state;
  const char* word;  // what a parent reads, wherever the state is named
  int asked;
  int right;
};

// The state of 4 + 3 after its answers, with a typing time of a second, and
// the word that names it.
TEST(FactModel, StateFromTheLatestAnswers) {
  const StateCase cases[] = {
      {"never asked", {}, FactState::NotSeen, "not seen", 0, 0},
      {"one wrong", {{4, 3, false, 5}}, FactState::Missed, "missed", 1, 0},
      {"quick twice, then wrong",
       {{4, 3, true, 1}, {4, 3, true, 1}, {4, 3, false, 1}},
       FactState::Missed,
       "missed",
       3,
       2},
      {"quick once is not yet known", {{4, 3, true, 1.2}}, FactState::RightOnce, "right once", 1, 1},
      {"quick once at the limit", {{4, 3, true, 3.0}}, FactState::RightOnce, "right once", 1, 1},
      {"counted once", {{4, 3, true, 3.1}}, FactState::Slow, "slow", 1, 1},
      {"quick twice", {{4, 3, true, 1.2}, {4, 3, true, 2.9}}, FactState::Known, "known", 2, 2},
      {"quick, then counted out", {{4, 3, true, 1.2}, {4, 3, true, 3.5}}, FactState::Slow, "slow", 2, 2},
      {"counted, then quick", {{4, 3, true, 3.5}, {4, 3, true, 1.2}}, FactState::RightOnce, "right once", 2, 2},
      {"missed, then quick twice",
       {{4, 3, false, 1}, {4, 3, true, 1}, {4, 3, true, 1}},
       FactState::Known,
       "known",
       3,
       2},
      {"quick, wrong, quick",
       {{4, 3, true, 1}, {4, 3, false, 1}, {4, 3, true, 1}},
       FactState::RightOnce,
       "right once",
       3,
       2},
      {"known, then counted", {{4, 3, true, 1}, {4, 3, true, 1}, {4, 3, true, 4}}, FactState::Slow, "slow", 3, 3},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MadeUpSheet> sheets = {{typingOfOneDigit()}};
    for (const MadeUpAnswer& answer : c.answersOf4Plus3)
      sheets.push_back({{answer}});
    const Mastery mastery = masteryOf(keptAnswersOf(sheets));
    const FactRecord record = mastery.recordOf({4, 3});
    EXPECT_EQ(record.state, c.state) << stateName(record.state);
    EXPECT_STREQ(stateName(record.state), c.word);
    EXPECT_EQ(record.asked, c.asked);
    EXPECT_EQ(record.right, c.right);
    EXPECT_EQ(record.wrong, c.asked - c.right);
  }
}

// Every state has a name of its own and a rule in plain words; the rules
// that speak of the thinking time lean on the one sentence that gives it
// with its numbers.
TEST(FactModel, EveryStateHasItsWordAndRule) {
  std::set<std::string> names;
  for (const FactState state : kStatesBestFirst) {
    SCOPED_TRACE(stateName(state));
    names.insert(stateName(state));
    EXPECT_FALSE(stateRule(state).empty());
  }
  EXPECT_EQ(names.size(), kFactStateCount);
  EXPECT_FALSE(names.contains("")) << "a state without a name";
  EXPECT_NE(stateRule(FactState::Known).find("twice in a row"), std::string::npos);
  EXPECT_NE(thinkingTimeRule(2).find("2 s"), std::string::npos);
  EXPECT_NE(thinkingTimeRule(2).find("typing time"), std::string::npos);
  EXPECT_NE(thinkingTimeRule(3.5).find("3.5 s"), std::string::npos);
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

// A missed fact is due on the next sheet; answered right, two sheets later;
// right twice in a row, quick or not, it is no longer due.
TEST(FactModel, MissedFactsComeBackUntilRightTwice) {
  const SpacingCase cases[] = {
      {"never missed", {{0, true, 1}, {1, true, 9}}, -1},
      {"missed", {{0, false, 1}}, 1},
      {"missed on sheet 5", {{5, false, 1}}, 6},
      {"missed, right once", {{0, false, 1}, {1, true, 1}}, 3},
      {"missed, right once slowly", {{0, false, 1}, {1, true, 9}}, 3},
      {"missed, right quick twice: known", {{0, false, 1}, {1, true, 1}, {3, true, 1}}, -1},
      {"missed, slow, quick", {{0, false, 1}, {1, true, 9}, {3, true, 1}}, -1},
      {"missed, slow twice", {{0, false, 1}, {1, true, 9}, {3, true, 9}}, -1},
      {"missed, right late", {{0, false, 1}, {4, true, 9}}, 6},
      {"missed twice on one sheet", {{2, false, 1}, {2, false, 1}}, 3},
      {"missed again starts over", {{0, false, 1}, {1, true, 9}, {3, false, 1}}, 4},
      {"right twice, missed again", {{0, false, 1}, {1, true, 1}, {3, true, 1}, {8, false, 1}}, 9},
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

// A made-up history of a child: sheets of up to twelve answers at a largest
// sum of 5 (21 facts, so each comes back often), right or wrong, quick or
// counted, one or two digits; now and then a second drill runs at the same
// time and its answers arrive between this one's.
std::vector<KeptAnswer> randomHistory(unsigned seed) {
  std::mt19937 random(seed);
  const auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::vector<KeptAnswer> answers;
  const int sheets = 1 + below(40);
  for (int sheet = 1; sheet <= sheets; ++sheet) {
    const bool twoAtOnce = below(5) == 0;
    std::vector<std::vector<KeptAnswer>> drills(twoAtOnce ? 2 : 1);
    for (std::size_t d = 0; d < drills.size(); ++d) {
      const int count = 1 + below(static_cast<int>(kProblemsPerSheetInTest));
      for (int k = 0; k < count; ++k) {
        KeptAnswer a;
        a.sheet.child = "Ada";
        a.sheet.started = "2027-01-04T08:" + std::to_string(10 + sheet) + ":0" + std::to_string(d) + "+01:00";
        a.sheet.sheet = sheet;
        a.sheet.largestSum = static_cast<float>(5 + below(2));
        a.problem = k + 1;
        a.first = static_cast<float>(below(5));
        a.second = static_cast<float>(below(5 - static_cast<int>(a.first) + 1));
        a.right = below(10) < 7;
        const std::string sum = std::to_string(static_cast<int>(a.first + a.second));
        a.typed = a.right ? sum : std::string(1 + below(2), '9');
        a.seconds = 0.5 + below(60) / 10.0;
        drills[d].push_back(a);
      }
    }
    // The drills' answers in turns, as two programs writing at once give them.
    for (std::size_t k = 0; k < kProblemsPerSheetInTest; ++k)
      for (const std::vector<KeptAnswer>& drill : drills)
        if (k < drill.size()) answers.push_back(drill[k]);
  }
  return answers;
}

// The model read straight from every answer, the long way: what the
// summaries, which keep only a few of each fact's answers, must agree with.
struct Reference {
  std::map<Fact, std::vector<std::pair<int, const KeptAnswer*>>> byFact;  // (sheet, answer), oldest first
  std::map<std::size_t, std::vector<double>> rightByDigits;
  int sheets = 0;
};

Reference referenceOf(const std::vector<KeptAnswer>& answers) {
  Reference reference;
  std::map<std::pair<std::string, int>, int> sheetIndex;
  for (const KeptAnswer& answer : answers) {
    const auto [place, added] = sheetIndex.try_emplace({answer.sheet.started, answer.sheet.sheet}, reference.sheets);
    if (added) ++reference.sheets;
    reference.byFact[{answer.first, answer.second}].push_back({place->second, &answer});
    if (answer.right) reference.rightByDigits[answer.typed.size()].push_back(answer.seconds);
  }
  return reference;
}

void expectLikeTheReference(const Mastery& mastery, const Reference& reference) {
  EXPECT_EQ(mastery.sheets, reference.sheets);
  for (auto [digits, seconds] : reference.rightByDigits) {
    std::sort(seconds.begin(), seconds.end());
    seconds.resize(std::min<std::size_t>(5, seconds.size()));
    const double median = seconds.size() % 2 == 1 ? seconds[seconds.size() / 2]
                                                  : (seconds[seconds.size() / 2 - 1] + seconds[seconds.size() / 2]) / 2;
    // One digit is never capped; longer answers may be, never upwards.
    if (digits == 1) {
      EXPECT_DOUBLE_EQ(mastery.typing.forDigits(digits), median);
    }
    EXPECT_LE(mastery.typing.forDigits(digits), median);
  }
  ASSERT_EQ(mastery.facts.size(), reference.byFact.size());
  for (const auto& [fact, answers] : reference.byFact) {
    SCOPED_TRACE(std::to_string(static_cast<int>(fact.first)) + " + " + std::to_string(static_cast<int>(fact.second)));
    const FactRecord record = mastery.recordOf(fact);
    std::vector<double> rightSeconds;
    std::vector<double> recall;
    int lastRight = -1;
    int rightsSinceWrong = 0;
    int due = -1;
    for (const auto& [sheet, answer] : answers) {
      if (!answer->right) {
        rightsSinceWrong = 0;
        due = sheet + 1;
        continue;
      }
      rightSeconds.push_back(answer->seconds);
      recall.push_back(std::max(0.0, answer->seconds - mastery.typing.forDigits(answer->typed.size())));
      lastRight = sheet;
      ++rightsSinceWrong;
      if (due >= 0) due = rightsSinceWrong >= 2 ? -1 : sheet + 2;
    }
    const int asked = static_cast<int>(answers.size());
    const bool lastRightToo = asked >= 2 && answers[answers.size() - 2].second->right;
    FactState state = FactState::Missed;
    if (answers.back().second->right)
      state = recall.back() > mastery.limitSeconds                                ? FactState::Slow
              : lastRightToo && recall[recall.size() - 2] <= mastery.limitSeconds ? FactState::Known
                                                                                  : FactState::RightOnce;
    EXPECT_EQ(record.state, state) << stateName(record.state) << " for " << stateName(state);
    EXPECT_EQ(record.asked, asked);
    EXPECT_EQ(record.right, static_cast<int>(rightSeconds.size()));
    EXPECT_EQ(record.wrong, asked - record.right);
    const std::size_t kept = std::min<std::size_t>(3, rightSeconds.size());
    EXPECT_EQ(record.recentRightSeconds, std::vector<double>(rightSeconds.end() - kept, rightSeconds.end()));
    EXPECT_EQ(record.recentRecallSeconds, std::vector<double>(recall.end() - kept, recall.end()));
    EXPECT_EQ(record.lastAskedSheet, answers.back().first);
    EXPECT_EQ(record.lastRightSheet, lastRight);
    EXPECT_EQ(record.dueSheet, due);
  }
}

// The model made from the summaries, which keep a few answers of each fact,
// agrees with the model read from every answer; and summaries added to in
// two goes (a store's summaries, then this run's answers) give the model of
// the whole.
TEST(FactModel, SummariesGiveTheModelOfEveryAnswer) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<KeptAnswer> answers = randomHistory(seed);
    const Mastery mastery = masteryOf(answers);
    expectLikeTheReference(mastery, referenceOf(answers));
    const std::size_t half = answers.size() / 2;
    FactSummaries summaries = factSummariesOf(std::span(answers).first(half));
    for (std::size_t k = half; k < answers.size(); ++k)
      addKeptAnswer(summaries, answers[k]);
    EXPECT_EQ(summaries, factSummariesOf(answers));
    EXPECT_EQ(masteryOfSummaries(summaries).facts.size(), mastery.facts.size());
  }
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
