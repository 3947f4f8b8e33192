#include "history/fact_summary.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "folded_summaries.hpp"

namespace tallywick {
namespace {

using testing::foldedSummaries;

// One answer of 3 + 4 unless said otherwise, on the `sheet`th sheet of the
// day, one a minute.
KeptAnswer answerOn(int sheet, bool right, double seconds, const std::string& typed = "7", float first = 3,
                    float second = 4, float largestSum = 10) {
  KeptAnswer answer;
  answer.sheet.child = "Ada";
  char started[64];
  std::snprintf(started, sizeof started, "2027-01-04T%02d:%02d:00+01:00", 8 + sheet / 60, sheet % 60);
  answer.sheet.started = started;
  answer.sheet.sheet = 1;
  answer.sheet.largestSum = largestSum;
  answer.first = first;
  answer.second = second;
  answer.typed = typed;
  answer.right = right;
  answer.seconds = seconds;
  return answer;
}

struct FactCase {
  const char* name;
  std::vector<KeptAnswer> answers;
  FactSummary expected;  // of 3 + 4
};

// What a fact keeps: its counts, the right answers in a row since the last
// wrong one, the latest three right answers with their lengths, and the
// sheets of its latest answers.
TEST(FactSummary, KeepsWhatTheModelReads) {
  const FactCase cases[] = {
      {"one right", {answerOn(0, true, 1.5)}, {3, 4, 1, 1, 0, 1, {{1.5, 1}}, 0, 0, -1}},
      {"one wrong", {answerOn(0, false, 2, "12")}, {3, 4, 1, 0, 1, 0, {}, 0, -1, 0}},
      {"wrong, then right twice",
       {answerOn(0, false, 2), answerOn(1, true, 3), answerOn(2, true, 4)},
       {3, 4, 3, 2, 1, 2, {{3, 1}, {4, 1}}, 2, 2, 0}},
      {"right, then wrong",
       {answerOn(0, true, 1), answerOn(1, true, 1), answerOn(3, false, 9)},
       {3, 4, 3, 2, 1, 0, {{1, 1}, {1, 1}}, 2, 1, 2}},
      {"the latest three right answers, oldest first",
       {answerOn(0, true, 5), answerOn(1, true, 4, "07"), answerOn(2, true, 3), answerOn(3, true, 2),
        answerOn(4, true, 1)},
       {3, 4, 5, 5, 0, 5, {{3, 1}, {2, 1}, {1, 1}}, 4, 4, -1}},
      {"two answers on one sheet",
       {answerOn(0, false, 1), answerOn(0, true, 2)},
       {3, 4, 2, 1, 1, 1, {{2, 1}}, 0, 0, 0}},
  };
  for (const FactCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FactSummaries summaries = foldedSummaries(c.answers);
    ASSERT_EQ(summaries.facts.size(), 1u);
    EXPECT_EQ(summaries.facts.at({3, 4}), c.expected);
  }
}

// The child's typing samples are the five fastest right answers of each
// length, fastest first; a wrong answer is never one of them.
TEST(FactSummary, TypingSamplesAreTheFiveFastestOfEachLength) {
  std::vector<KeptAnswer> answers;
  for (const double seconds : {2.0, 0.8, 3.0, 1.1, 0.9, 1.5, 4.0})
    answers.push_back(answerOn(0, true, seconds, "7"));
  answers.push_back(answerOn(0, false, 0.1, "9"));
  answers.push_back(answerOn(0, true, 2.5, "10", 6, 4));
  const ChildTotals totals = foldedSummaries(answers).totals;
  EXPECT_EQ(totals.fastestRight.at(1), (std::vector<double>{0.8, 0.9, 1.1, 1.5, 2.0}));
  EXPECT_EQ(totals.fastestRight.at(2), (std::vector<double>{2.5}));
  EXPECT_EQ(totals.fastestRight.size(), 2u);
}

// Sheets are counted by their start, so the answers of two drills at once
// land on their own sheets; the largest sum is the largest of the sheets'.
TEST(FactSummary, SheetsCountedByTheirStart) {
  const std::vector<KeptAnswer> answers = {
      answerOn(0, true, 1, "7", 3, 4, 10), answerOn(1, true, 1, "2", 1, 1, 18), answerOn(0, false, 1, "1", 5, 5, 10),
      answerOn(1, true, 1, "9", 5, 4, 18), answerOn(2, true, 1, "2", 1, 1, 12),
  };
  const FactSummaries summaries = foldedSummaries(answers);
  EXPECT_EQ(summaries.totals.sheets, 3);
  EXPECT_EQ(summaries.totals.largestSum, 18);
  EXPECT_EQ(summaries.facts.at({5, 5}).lastAskedSheet, 0) << "the first drill's sheet";
  EXPECT_EQ(summaries.facts.at({5, 4}).lastAskedSheet, 1) << "the second drill's";
  EXPECT_EQ(summaries.facts.at({1, 1}).lastAskedSheet, 2);
  EXPECT_EQ(summaries.facts.at({1, 1}).asked, 2);
}

// What a child keeps does not grow with the answers: a fact keeps three
// right answers, a length five samples, the totals the latest few sheets.
TEST(FactSummary, StaysTheSameSizeAtAnyLength) {
  FactSummaries summaries;
  for (int sheet = 0; sheet < 500; ++sheet)
    for (int k = 0; k < 12; ++k)
      addKeptAnswer(summaries, answerOn(sheet, k % 3 != 0, 1 + k, "7", 3, static_cast<float>(k % 4)));
  EXPECT_EQ(summaries.totals.recentSheets.size(), kRecentSheetsKept);
  EXPECT_EQ(summaries.totals.fastestRight.at(1).size(), kTypingSampleKept);
  EXPECT_EQ(summaries.facts.size(), 4u);
  for (const auto& [key, fact] : summaries.facts)
    EXPECT_EQ(fact.latestRight.size(), kLatestRightKept);
  EXPECT_EQ(summaries.totals.sheets, 500);
}

}  // namespace
}  // namespace tallywick
