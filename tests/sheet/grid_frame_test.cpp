#include "sheet/grid_frame.hpp"

#include <gtest/gtest.h>

#include "sheet/sheet_fixture.hpp"

namespace tallywick::testing {
namespace {

class GridFrameTest : public SheetScreenTest {};

TEST_F(GridFrameTest, EmptySheetMatchesGolden) {
  drawEmptySheet(state, console);
  expectGolden("sheet_frame", machine.dump());
}

// Independent of the golden file: every cell of the frame, glyph and colour,
// read back against the row table of the frame.
TEST_F(GridFrameTest, EveryCellHoldsItsGlyph) {
  drawEmptySheet(state, console);
  const ScreenImage& screen = console.screen();
  auto isWallColumn = [](int c) { return c == 3 || c == 21 || c == 39 || c == 57 || c == 75; };
  for (int r = 1; r <= 24; ++r) {
    for (int c = 3; c <= 75; ++c) {
      const bool rule = r == 1 || r == 3 || r == 10 || r == 17 || r == 24;
      int expected = ' ';
      if (rule) {
        expected = 205;
        if (c == 3) expected = r == 1 ? 201 : r == 24 ? 200 : 204;
        if (c == 75) expected = r == 1 ? 187 : r == 24 ? 188 : 185;
        if (c != 3 && c != 75 && isWallColumn(c)) expected = r == 1 ? 205 : r == 3 ? 203 : r == 24 ? 202 : 206;
      } else if (r == 2) {
        if (c == 3 || c == 75)
          expected = 186;
        else
          continue;  // the header line
      } else if (isWallColumn(c)) {
        expected = 186;
      }
      SCOPED_TRACE(::testing::Message() << "row " << r << " column " << c);
      EXPECT_EQ(screen.at(r, c).glyph, expected);
      EXPECT_EQ(screen.at(r, c).attribute, 0x04);
    }
  }
}

// Outside the frame nothing is drawn.
TEST_F(GridFrameTest, NothingOutside) {
  drawEmptySheet(state, console);
  const ScreenImage& screen = console.screen();
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (r != 25 && c >= 3 && c <= 75) continue;
      SCOPED_TRACE(::testing::Message() << "row " << r << " column " << c);
      EXPECT_EQ(screen.at(r, c), (Cell{' ', 0x0E}));  // as the clearing in yellow left it
    }
  }
}

// The corners in column 75 leave the position in column 76: nothing wraps or
// scrolls, so row 1 keeps its frame and row 25 stays empty. The last print is
// the junction in column 57 of row 24. The frame keeps the colour it found.
TEST_F(GridFrameTest, NoWrapNoScrollSameColour) {
  console.setColour(4, 0);
  drawGridFrame(state, console);
  EXPECT_EQ(console.printPosition(), (Position{24, 58}));
  EXPECT_EQ(glyphs(console, 1, 3, 3), "\xC9");
  EXPECT_EQ(console.currentAttribute(), 0x04);
  EXPECT_EQ(machine.row(1).substr(0, 2), "  ");
  EXPECT_EQ(machine.row(25), std::string(80, ' '));
}

// Header labels in yellow on their columns.
TEST_F(GridFrameTest, YellowHeaderLabels) {
  drawEmptySheet(state, console);
  EXPECT_EQ(console.currentAttribute(), 0x0E);
  EXPECT_EQ(glyphs(console, 2, 4, 13), " SCORE= 0 ");
  EXPECT_EQ(glyphs(console, 2, 48, 58), " TIME=   0 ");
  const ScreenImage& screen = console.screen();
  for (int c = 5; c <= 12; ++c)
    EXPECT_EQ(screen.at(2, c).attribute, 0x0E) << "column " << c;
  for (int c = 49; c <= 57; ++c)
    EXPECT_EQ(screen.at(2, c).attribute, 0x0E) << "column " << c;
}

// Numbers printed at the fields start on the label's "0", and the labels
// reprinted over longer numbers leave their tails standing.
TEST_F(GridFrameTest, LabelsOnlyOwnColumns) {
  drawEmptySheet(state, console);
  console.locate(kScoreField.row, kScoreField.column);
  console.printNumber(10);
  console.locate(kClockField.row, kClockField.column);
  console.printNumber(12345);
  EXPECT_EQ(glyphs(console, 2, 5, 14), "SCORE= 10 ");
  EXPECT_EQ(glyphs(console, 2, 49, 62), "TIME=   12345 ");

  drawHeader(console);
  EXPECT_EQ(glyphs(console, 2, 5, 14), "SCORE= 00 ");
  EXPECT_EQ(glyphs(console, 2, 49, 62), "TIME=   02345 ");
}

// A negative clock puts its sign on the space before the label's 0.
TEST_F(GridFrameTest, NegativeClockSign) {
  drawEmptySheet(state, console);
  console.locate(kClockField.row, kClockField.column);
  console.printNumber(-7);
  EXPECT_EQ(console.screen().at(2, 56).glyph, '-');
  EXPECT_EQ(console.screen().at(2, 57).glyph, '7');
}

}  // namespace
}  // namespace tallywick::testing
