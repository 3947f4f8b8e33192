/*
 * Checks how text is broken into lines and how the request for a larger terminal is worded. Tables
 * pin exact wrapping at chosen widths and the full request at two sizes, while a sweep over widths
 * shows that wrapping loses or alters no word.
 */
#include "console/terminal/enlarge_request.hpp"

#include <gtest/gtest.h>

namespace tallywick {
namespace {

using Lines = std::vector<std::string>;

TEST(WrapWords, BreaksAtSpacesWithinTheWidth) {
  struct Case {
    const char* name;
    std::string text;
    int width;
    Lines lines;
  };
  // "make it wider" is 13 characters, so width 13 keeps one line and 12 moves "wider" down. A word
  // longer than the width is cut: at width 3 "enlarge" leaves "e", and "e it" would need 4, so
  // "it" starts a new line.
  const Case cases[] = {
      {"fits", "make it wider", 20, {"make it wider"}},
      {"exactly the width", "make it wider", 13, {"make it wider"}},
      {"one short", "make it wider", 12, {"make it", "wider"}},
      {"every word alone", "make it wider", 5, {"make", "it", "wider"}},
      {"runs of spaces", "  make   it  ", 20, {"make it"}},
      {"a word longer than a line", "enlarge it", 3, {"enl", "arg", "e", "it"}},
      {"a long word after a short one", "go enlarge", 4, {"go", "enla", "rge"}},
      {"nothing", "", 10, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wrapWords(c.text, c.width), c.lines) << c.name;
}

// At every width from 20 columns up the request keeps all of its words,
// whole, in lines no wider than the terminal.
TEST(EnlargeRequest, EveryWidthKeepsEveryWord) {
  for (const bool display : {false, true}) {
    // 1000 columns hold the whole request on one line, which serves as the unwrapped reference
    // below.
    const Lines oneLine = enlargeRequestLines(24, 1000, display);
    ASSERT_EQ(oneLine.size(), 1u);
    for (int columns = 20; columns <= 80; ++columns) {
      const Lines lines = enlargeRequestLines(24, columns, display);
      std::string joined;
      for (const std::string& line : lines) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(columns)) << line;
        // With no space at either end of a line, joining the lines with single spaces must restore
        // the reference.
        EXPECT_NE(line.front(), ' ') << line;
        EXPECT_NE(line.back(), ' ') << line;
        joined += (joined.empty() ? "" : " ") + line;
      }
      std::string expected = oneLine[0];
      const std::string inOneLine = std::to_string(1000);
      // The request states the current width, so the reference's 1000 becomes this pass's width
      // before comparing.
      expected.replace(expected.find(inOneLine), inOneLine.size(), std::to_string(columns));
      EXPECT_EQ(joined, expected) << columns << " columns";
    }
  }
}

TEST(EnlargeRequest, SaysTheSizesAndHow) {
  struct Case {
    int rows;
    int columns;
    bool display;
    Lines lines;
  };
  // The first line at 80 columns takes 74 characters; " enlarge" would make it 82, so it wraps
  // there.
  const Case cases[] = {
      {24,
       80,
       false,
       {"Please make this terminal at least 80 columns by 25 rows (it is 80 by 24):",
        "enlarge its window, or make its font smaller."}},
      {24,
       80,
       true,
       {"Please make this terminal at least 80 columns by 25 rows (it is 80 by 24):",
        "enlarge its window, or make its font smaller. Or run tallywick --window, which",
        "opens a window of its own and needs no terminal."}},
      {10,
       40,
       false,
       {"Please make this terminal at least 80",
        "columns by 25 rows (it is 40 by 10):", "enlarge its window, or make its font", "smaller."}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(enlargeRequestLines(c.rows, c.columns, c.display), c.lines) << c.columns << " by " << c.rows;
}

}  // namespace
}  // namespace tallywick
