#include "mastery/text_map.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "mastery/made_up_history.hpp"
#include "mastery/mastery_map.hpp"
#include "support/text_lines.hpp"

namespace tallywick::mastery {
namespace {

using testing::keptAnswersOf;
using testing::linesOf;
using testing::MadeUpAnswer;
using testing::MadeUpSheet;

// The row of a first addend: what follows its label.
std::string rowOf(const std::vector<std::string>& lines, int first) {
  const std::string label = (first < 10 ? " " : "") + std::to_string(first) + "  ";
  for (const std::string& line : lines)
    if (line.size() > 10 && line.substr(6, 4) == label) return line.substr(10);
  return "(no row " + std::to_string(first) + ")";
}

// At a largest sum of 10: ten rows, each as long as its first addend allows
// (10 signs for 0 and 1, then one fewer a row), one sign per state.
TEST(TextMap, OneSignPerFactAtTen) {
  const std::vector<MadeUpSheet> sheets = {
      {{{0, 0, true, 1}, {7, 3, false, 1}, {2, 5, true, 9}, {4, 4, true, 1}, {1, 1, true, 1}, {1, 2, true, 1}}},
      {{{4, 4, true, 1}, {1, 1, true, 1}, {1, 2, true, 1}, {2, 1, true, 1}, {9, 1, true, 1}}}};
  const std::vector<std::string> lines = linesOf(masteryTextMap(masteryOf(keptAnswersOf(sheets))));
  EXPECT_EQ(rowOf(lines, 0), "o.........");
  EXPECT_EQ(rowOf(lines, 1), ".##.......");
  EXPECT_EQ(rowOf(lines, 2), ".o...s...");
  EXPECT_EQ(rowOf(lines, 4), "....#..");
  EXPECT_EQ(rowOf(lines, 7), "...x");
  EXPECT_EQ(rowOf(lines, 9), ".o");
  EXPECT_EQ(rowOf(lines, 10), "(no row 10)") << "10 + 0 is never asked at 10";
  for (const std::string& line : lines)
    EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(lines[1].substr(0, 12), "  . not seen");
  EXPECT_EQ(lines[5].substr(0, 9), "  # known");
}

// The legend gives every state its sign, its name and its rule, from the
// least known up, and says once what the thinking time is, with the child's
// limit in it.
TEST(TextMap, LegendSaysEachRule) {
  const std::vector<MadeUpSheet> sheets = {{{{1, 1, true, 1}}}};
  for (const double limit : {2.0, 3.5}) {
    SCOPED_TRACE(limit);
    const std::string text = masteryTextMap(masteryOf(keptAnswersOf(sheets), limit));
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Facts:");
    const FactState order[] = {FactState::NotSeen, FactState::Missed, FactState::Slow, FactState::RightOnce,
                               FactState::Known};
    for (std::size_t k = 0; k < std::size(order); ++k) {
      const std::string& line = lines[k + 1];
      EXPECT_EQ(line.substr(0, 4), std::string("  ") + stateSign(order[k]) + ' ') << line;
      EXPECT_EQ(line.substr(4, std::string(stateName(order[k])).size()), stateName(order[k])) << line;
      EXPECT_EQ(line.substr(16), stateRule(order[k])) << "the rules line up: " << line;
    }
    EXPECT_EQ(lines[6], "  " + thinkingTimeRule(limit) + ".");
    for (const std::string& line : lines)
      EXPECT_LE(line.size(), 80u) << line;
  }
}

// One small history per state: the map shows the state's sign in the fact's
// place, and the cell's title (the report's and the page's) says its word.
TEST(TextMap, EachStateAsTheMapAndTheTitlesSayIt) {
  struct Case {
    std::vector<MadeUpAnswer> answersOf2Plus3;  // each on a sheet of its own
    char sign;
    const char* title;
  };
  const Case cases[] = {
      {{}, '.', "2 + 3: not seen"},
      {{{2, 3, false, 1}}, 'x', "2 + 3: missed, 1 answer, 0 right"},
      {{{2, 3, true, 6}}, 's', "2 + 3: slow, 1 answer, 1 right"},
      {{{2, 3, true, 1}}, 'o', "2 + 3: right once, 1 answer, 1 right"},
      {{{2, 3, true, 1}, {2, 3, true, 1.5}}, '#', "2 + 3: known, 2 answers, 2 right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<MadeUpSheet> sheets = {{{{1, 1, true, 1}, {1, 2, true, 1}, {2, 1, true, 1}}}};
    for (const MadeUpAnswer& answer : c.answersOf2Plus3)
      sheets.push_back({{answer}});
    const Mastery mastery = masteryOf(keptAnswersOf(sheets));
    EXPECT_EQ(rowOf(linesOf(masteryTextMap(mastery)), 2).at(3), c.sign);
    EXPECT_EQ(cellText(mastery.recordOf({2, 3})), c.title);
  }
}

// Above 20 the grid stops at sums of 20 (21 columns) and the larger sums are
// counted in bands, the facts never asked included.
TEST(TextMap, LargeSumsInBands) {
  const std::vector<MadeUpSheet> sheets = {
      {{{20, 0, true, 1}, {15, 10, false, 1}, {12, 13, true, 1}, {30, 5, true, 1}, {30, 5, true, 1}}, 40}};
  const Mastery mastery = masteryOf(keptAnswersOf(sheets));
  const std::vector<std::string> lines = linesOf(masteryTextMap(mastery));
  EXPECT_EQ(rowOf(lines, 0).size(), 21u);
  EXPECT_EQ(rowOf(lines, 20), "o");
  EXPECT_EQ(rowOf(lines, 21), "(no row 21)");
  const std::string band21 = "sums 21 to 30: 0 known, 1 right once, 0 slow, 1 missed, " +
                             wholeText(factCountWithSums(40, 21, 30) - 2) + " not seen";
  const std::string band31 = "sums 31 to 40: 1 known, 0 right once, 0 slow, 0 missed, " +
                             wholeText(factCountWithSums(40, 31, 40) - 1) + " not seen";
  EXPECT_NE(std::find(lines.begin(), lines.end(), band21), lines.end()) << band21;
  EXPECT_NE(std::find(lines.begin(), lines.end(), band31), lines.end()) << band31;
  for (const std::string& line : lines)
    EXPECT_LE(line.size(), 80u) << line;
}

// However large the sums, there are at most ten bands, and every fact in
// range is counted in one of them.
TEST(MasteryMap, BandsCoverTheRange) {
  for (const float largestSum : {21.0f, 35.0f, 130.0f, 1000.0f, 9999999.0f}) {
    SCOPED_TRACE(largestSum);
    const MasteryMap map = masteryMapOf(masteryOf(keptAnswersOf({{{{1, 1}}, largestSum}})));
    ASSERT_FALSE(map.bands.empty());
    EXPECT_LE(map.bands.size(), 10u);
    EXPECT_EQ(map.bands.front().lowestSum, 21);
    EXPECT_EQ(map.bands.back().highestSum, largestSum);
    double counted = 0;
    for (const SumBand& band : map.bands)
      for (const double n : band.factsByState)
        counted += n;
    EXPECT_DOUBLE_EQ(counted, factCountWithSums(largestSum, 21, largestSum));
    EXPECT_EQ(map.cells.size(), 231u);
  }
}

TEST(MasteryMap, CellTexts) {
  const Mastery mastery = masteryOf(
      keptAnswersOf({{{{7, 5, false, 1}, {7, 5, true, 1}, {7, 5, false, 1}, {7, 5, true, 1}, {7, 5, false, 1}}, 12},
                     {{{3, 3, true, 1}}, 12}}));
  EXPECT_EQ(cellText(mastery.recordOf({7, 5})), "7 + 5: missed, 5 answers, 2 right");
  EXPECT_EQ(cellText(mastery.recordOf({3, 3})), "3 + 3: right once, 1 answer, 1 right");
  EXPECT_EQ(cellText(mastery.recordOf({0, 9})), "0 + 9: not seen");
  const MasteryMap map = masteryMapOf(mastery);
  EXPECT_EQ(map.cells.size(), static_cast<std::size_t>(factCountInRange(12)));
  EXPECT_TRUE(map.bands.empty());
  EXPECT_EQ(masteryMapOf(masteryOf({})).cells.size(), 64u) << "the drill's first largest sum";
}

}  // namespace
}  // namespace tallywick::mastery
