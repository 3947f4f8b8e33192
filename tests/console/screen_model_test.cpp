// The printing rules on the screen model alone: where text lands, where the
// print position goes, what scrolls and what the control codes do.
#include "console/screen_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallywick {
namespace {

// Row r begins with the letter 'A' + r - 1, so a scroll shows.
ScreenModel letteredRows() {
  // The glyphs go straight into the image, so the print position and the attributes keep their
  // starting values. With 25 rows the letters run from A to Y.
  ScreenModel screen;
  for (int r = 1; r <= kScreenRows; ++r)
    screen.image.at(r, 1).glyph = static_cast<std::uint8_t>('A' + r - 1);
  return screen;
}

// Reads along a single row without wrapping, so column + length must not pass 81. Code 0 is kept
// as an ordinary character of the result.
std::string glyphsAt(const ScreenModel& screen, int row, int column, std::size_t length) {
  std::string text;
  for (int c = column; c < column + static_cast<int>(length); ++c)
    text += static_cast<char>(screen.image.at(row, c).glyph);
  return text;
}

// The length of the glyphs decides how many cells are compared, so expected blanks must be written
// out as spaces.
struct Shown {
  int row, column;
  std::string glyphs;
};

// The text is a std::string rather than a C string because one case contains a character 0, which
// would end it early.
struct PrintCase {
  const char* what;
  Position from;
  std::string text;
  Position to;
  std::vector<Shown> shown;
};

TEST(ScreenModel, PrintingRules) {
  // A text of n characters fits when column + n - 1 is at most 80: ten from column 71 end exactly
  // there, ten from 75 would end at 84 and start on the next row instead. Tab stops are columns 1,
  // 9, 17 and so on: after "a" in column 3 the tab fills 4 to 8 and "b" lands in 9. From row 25
  // the next row is 24, after a scroll.
  const std::vector<PrintCase> cases{
      {"fits the row", {5, 60}, "abc", {5, 63}, {{5, 60, "abc"}}},
      {"ends in column 80: the next row", {5, 71}, "0123456789", {6, 1}, {{5, 71, "0123456789"}}},
      {"does not fit: the next row first", {5, 75}, "0123456789", {6, 11}, {{6, 1, "0123456789"}, {5, 75, "     "}}},
      {"column 75 is no edge", {1, 75}, "\xbb", {1, 76}, {{1, 75, "\xbb"}}},
      {"two hearts, two columns", {8, 14}, "\x03\x03", {8, 16}, {{8, 14, "\x03\x03"}}},
      {"sign position first", {2, 11}, " 12 ", {2, 15}, {{2, 11, " 12 "}}},
      {"column 80 of row 25 scrolls the rows above", {25, 79}, "yz", {24, 1}, {{25, 79, "yz"}, {1, 1, "B"}}},
      {"column 80 of row 24 scrolls", {24, 80}, "q", {24, 1}, {{23, 80, "q"}, {24, 1, " "}, {25, 1, "Y"}}},
      {"too long for row 25: typed on from row 24",
       {25, 75},
       "0123456789",
       {24, 11},
       {{24, 1, "0123456789"}, {25, 1, "Y"}}},
      {"a tab fills to the next stop", {3, 3}, "a\tb", {3, 10}, {{3, 3, "a     b"}}},
      {"a tab at a stop fills a whole stop", {3, 9}, "\tb", {3, 18}, {{3, 9, "        b"}}},
      {"return", {3, 3}, "\r", {4, 1}, {{1, 1, "A"}}},
      {"line feed on row 24 scrolls", {24, 5}, "\n", {24, 1}, {{1, 1, "B"}, {25, 1, "Y"}}},
      {"bell: nothing", {4, 1}, "\x07q", {4, 2}, {{4, 1, "q"}}},
      {"right, right, left", {4, 1}, "\x1c\x1c\x1dq", {4, 3}, {{4, 2, "q"}}},
      {"up, up, down", {4, 3}, "\x1e\x1e\x1fw", {3, 4}, {{3, 3, "w"}}},
      {"moves stop at the top left", {1, 1}, "\x1e\x1d", {1, 1}, {{1, 1, "A"}}},
      {"moves stop at the right", {25, 79}, "\x1c\x1c", {25, 80}, {{25, 1, "Y"}}},
      {"moves stop at the bottom", {25, 79}, "\x1f\x1f", {25, 79}, {{25, 1, "Y"}}},
      {"home", {10, 10}, "\x0b", {1, 1}, {{1, 1, "A"}}},
      {"form feed clears", {10, 10}, "\x0cz", {1, 2}, {{1, 1, "z"}, {2, 1, " "}}},
      {"other codes below 32 are glyphs",
       {1, 2},
       std::string("\x01\x02\x1b\x00", 4),
       {1, 6},
       {{1, 2, std::string("\x01\x02\x1b\x00", 4)}}},
  };
  for (const PrintCase& c : cases) {
    // A new screen for each case, so that a scroll or a clear in one cannot show up in the next.
    ScreenModel screen = letteredRows();
    screen.position = c.from;
    writeText(screen, c.text);
    EXPECT_EQ(screen.position, c.to) << c.what;
    for (const Shown& s : c.shown)
      EXPECT_EQ(glyphsAt(screen, s.row, s.column, s.glyphs.size()), s.glyphs)
          << c.what << " at " << s.row << ", " << s.column;
  }
}

// Row 23 is the last one that simply moves down. From 24 and 25 the upper 24 rows shift up by one
// and the position ends on row 24 in both cases.
TEST(ScreenModel, ScrollsOnlyFromRow24And25) {
  const std::pair<int, int> toRow[] = {{1, 2}, {23, 24}, {24, 24}, {25, 24}};
  for (const auto& [from, to] : toRow) {
    ScreenModel screen = letteredRows();
    // Differs from the 0x07 of the lettered rows, so the check on row 24 tells a row blanked in
    // the current colour from one that was left alone.
    screen.attribute = 0x17;
    screen.position = Position{from, 40};
    advanceLine(screen);
    EXPECT_EQ(screen.position, (Position{to, 1})) << from;
    const bool scrolled = from >= 24;
    EXPECT_EQ(screen.image.at(1, 1).glyph, scrolled ? 'B' : 'A') << from;
    EXPECT_EQ(screen.image.at(24, 1), scrolled ? (Cell{' ', 0x17}) : (Cell{'X', 0x07})) << from;
    EXPECT_EQ(screen.image.at(25, 1).glyph, 'Y') << from << ": row 25 never scrolls";
  }
}

// An empty foreground or background means that part of the attribute is to be kept.
struct ColourCase {
  std::uint8_t before;
  std::optional<int> foreground, background;
  std::uint8_t after;
  bool accepted;
};

// The low four bits hold the foreground, the next three the background and the top bit the blink.
// Foreground 20 is 16 + 4, so on 0x1E it sets the blink, puts 4 in the low bits and keeps
// background 1: 0x94.
TEST(ScreenModel, ColourParts) {
  const ColourCase cases[] = {
      {0x07, 14, 0, 0x0E, true},
      {0x0E, std::nullopt, 9, 0x1E, true},   // background 8-15 acts as 0-7
      {0x1E, 20, std::nullopt, 0x94, true},  // 16-31 is 0-15 with blink
      {0x94, 4, std::nullopt, 0x14, true},   // a plain foreground takes the blink away
      {0x94, std::nullopt, 0, 0x84, true},   // a background keeps it
      {0x07, 31, 15, 0xFF, true},
      {0x07, 32, 0, 0x07, false},
      {0x07, -1, std::nullopt, 0x07, false},
      {0x07, 4, 16, 0x07, false},  // nothing changes, the good part neither
      {0x07, std::nullopt, -1, 0x07, false},
  };
  for (const ColourCase& c : cases) {
    ScreenModel screen;
    screen.attribute = c.before;
    // The conversion to int makes the message print a number; a std::uint8_t would come out as a
    // character.
    EXPECT_EQ(applyColour(screen, c.foreground, c.background), c.accepted) << int{c.before};
    EXPECT_EQ(screen.attribute, c.after) << int{c.before} << " " << c.foreground.value_or(-9) << " "
                                         << c.background.value_or(-9);
  }
}

// The four corners of the range are tried from inside and just outside. A refused move must leave
// the position at 7, 7.
TEST(ScreenModel, MoveToStaysOnTheScreen) {
  const std::pair<Position, bool> cases[] = {{{1, 1}, true},   {{25, 80}, true}, {{0, 1}, false},
                                             {{26, 1}, false}, {{1, 0}, false},  {{1, 81}, false}};
  for (const auto& [to, onScreen] : cases) {
    ScreenModel screen;
    screen.position = Position{7, 7};
    EXPECT_EQ(moveTo(screen, to.row, to.column), onScreen) << to.row << ", " << to.column;
    EXPECT_EQ(screen.position, (onScreen ? to : Position{7, 7})) << to.row << ", " << to.column;
  }
}

TEST(ScreenModel, BlanksInTheCurrentColour) {
  ScreenModel screen = letteredRows();
  screen.attribute = 0x1E;
  screen.position = Position{10, 10};
  blankScreen(screen);
  EXPECT_EQ(screen.image.at(1, 1), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen.image.at(25, 80), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen.position, (Position{1, 1}));
}

TEST(ScreenModel, OnlyARealChangeIsAChange) {
  ScreenModel screen;
  writeText(screen, "abc");
  screen.changed = false;
  // Writing moved the position to column 4; without going back, the second "abc" would land on
  // blank cells and be a real change.
  screen.position = Position{1, 1};
  writeText(screen, "abc");
  EXPECT_FALSE(screen.changed) << "the same glyphs in the same colour";
  screen.position = Position{1, 1};
  // Foreground 4 turns the attribute from 0x07 into 0x04, so the cell differs although its glyph
  // does not.
  applyColour(screen, 4, std::nullopt);
  writeText(screen, "a");
  EXPECT_TRUE(screen.changed) << "the same glyph in another colour";
}

}  // namespace
}  // namespace tallywick
