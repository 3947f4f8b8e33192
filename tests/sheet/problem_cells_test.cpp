/*
 * Checks what the sheet's drawing operations leave behind: glyphs, colours, the print position and
 * the stored answer places. Layout runs first, because it stores the answerRow and answerColumn
 * from which later expectations are worked out; highlight, echo, erasure and marks follow in that
 * order where a test needs them. Some results are compared whole with a golden dump, others cell
 * by cell. Tests that must not see an earlier case's drawing build their own machine and state.
 */
#include "sheet/problem_cells.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/grid_frame.hpp"
#include "sheet/sheet_fixture.hpp"
#include "sheet/sheet_geometry.hpp"

namespace tallywick::testing {
namespace {

// Whole attribute bytes: the foreground in the low four bits, and a zero above it for the black
// background.
constexpr std::uint8_t kYellow = 0x0E;
constexpr std::uint8_t kRed = 0x04;
constexpr std::uint8_t kBlue = 0x01;
constexpr std::uint8_t kBlack = 0x00;
// The glyphs expected on the screen, written out here rather than taken from
// the drawing code.
constexpr char kShownFullBlock = '\xDB';
constexpr char kShownUpperHalf = '\xDF';
constexpr char kShownLowerHalf = '\xDC';
constexpr char kShownHeart = '\x03';

class ProblemCellsTest : public SheetScreenTest {
 protected:
  void SetUp() override { drawEmptySheet(state, console); }
};

// ---------------------------------------------------------------- layout

TEST_F(ProblemCellsTest, Seed1Golden) {
  layOutFirstSheetOfSeed1(state, console);
  expectGolden("sheet_seed1", machine.dump());
}

// Layout sets answer places and counts to 13.
TEST_F(ProblemCellsTest, AnswerPlacesAndCount) {
  layOutSheet(state, console);
  EXPECT_EQ(state.currentProblem, kSheetDoneIndex);
  // Every problem is 0 + 0: the answer's last character goes under the
  // addends' last digits, on the row below the dash line, which is the
  // box's fifth row, two above the rule under the box.
  for (int p = 1; p <= kProblemsPerSheet; ++p) {
    SCOPED_TRACE(::testing::Message() << "problem " << p);
    const int row = static_cast<int>(state.sheet[p].answerRow);
    // The answer ends one column right of answerColumn, the J of these comments: in box 1 J is 11,
    // so end is 12.
    const int end = static_cast<int>(state.sheet[p].answerColumn) + 1;
    ASSERT_EQ(row, state.sheet[p].answerRow);
    EXPECT_EQ(glyphs(console, row - 3, end, end + 1), "0 ");
    EXPECT_EQ(glyphs(console, row - 2, end, end + 1), "0 ");
    EXPECT_EQ(glyphs(console, row - 1, end, end + 1), "- ");
    EXPECT_EQ(console.screen().at(row + 2, end).glyph, 205);
  }
}

// Text expected from this column on; its blanks are checked as well, so they pin down where a
// number or dash line stops.
struct Placed {
  int row;
  int column;
  std::string text;
};

struct LayoutCase {
  const char* name;
  int p;
  float first;
  float second;
  std::vector<Placed> expected;
};

// Every text ends in the box's middle column J + 1, the sign position counted;
// the dash line starts at J - 3 and is three longer than the wider addend.
TEST_F(ProblemCellsTest, AddendsRightAligned) {
  // For 12 + 7 in box 1, J is 11: both addends end in column 12, and the wider is three characters
  // with its sign position, so six dashes run from 8 to 13 and column 14 stays blank.
  const LayoutCase cases[] = {
      {"3 + 5 in box 1", 1, 3, 5, {{5, 11, " 3 "}, {6, 9, "+  5 "}, {7, 8, "-----"}, {7, 13, " "}}},
      {"12 + 7 in box 1", 1, 12, 7, {{5, 10, " 12 "}, {6, 9, "+  7 "}, {7, 8, "------"}, {7, 14, " "}}},
      {"-3 + -12 in box 6", 6, -3, -12, {{12, 28, " -3 "}, {13, 26, "+ -12 "}, {14, 26, "------"}, {14, 32, " "}}},
      {"0 + 0 in box 12", 12, 0, 0, {{19, 65, " 0 "}, {20, 63, "+  0 "}, {21, 62, "-----"}, {21, 67, " "}}},
      {"9999 + 10 in box 8", 8, 9999, 10, {{12, 62, " 9999 "}, {13, 62, "+  10 "}, {14, 62, "--------"}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine fresh;
    DrillState s = preparedState();
    drawEmptySheet(s, fresh.console());
    for (int p = 1; p <= kProblemsPerSheet; ++p)
      s.sheet[p] = Problem{};
    s.sheet[c.p].first = c.first;
    s.sheet[c.p].second = c.second;
    layOutSheet(s, fresh.console());
    for (const Placed& placed : c.expected) {
      const int last = placed.column + static_cast<int>(placed.text.size()) - 1;
      EXPECT_EQ(glyphs(fresh.console(), placed.row, placed.column, last), placed.text)
          << "row " << placed.row << " from column " << placed.column;
    }
  }
}

// Layout keeps the colour it finds.
TEST_F(ProblemCellsTest, LayoutKeepsTheColour) {
  // Colour 9 is none of the four above, so a layout that set its own would show, both in the cell
  // where box 1's first 0 lands and in the colour left in force.
  console.setColour(9);
  layOutSheet(state, console);
  EXPECT_EQ(console.currentAttribute(), 0x09);
  EXPECT_EQ(console.screen().at(5, 12).attribute, 0x09);
}

// ---------------------------------------------------------------- highlight

// The block frame as cells, the outermost of the box: top edge, sides,
// bottom edge.
std::vector<Position> frameCells(int top, int left) {
  // Both are inclusive: the box at row 18, column 40 reaches row 23 and column 56. The sides skip
  // the top and bottom rows, so each corner is listed once, with its edge.
  const int right = left + kBoxWidth - 1;
  const int bottom = top + kBoxHeight - 1;
  std::vector<Position> cells;
  for (int c = left; c <= right; ++c)
    cells.push_back({top, c});
  for (int r = top + 1; r < bottom; ++r)
    cells.push_back({r, left});
  for (int r = top + 1; r < bottom; ++r)
    cells.push_back({r, right});
  for (int c = left; c <= right; ++c)
    cells.push_back({bottom, c});
  return cells;
}

char frameGlyph(Position cell, int top, int left) {
  // Columns are tested first, so the corners are full blocks and not half ones.
  if (cell.column == left || cell.column == left + kBoxWidth - 1) return kShownFullBlock;
  return cell.row == top ? kShownUpperHalf : kShownLowerHalf;
}

TEST_F(ProblemCellsTest, HighlightMatchesGolden) {
  layOutFirstSheetOfSeed1(state, console);
  drawHighlight(state, console, 6);
  expectGolden("sheet_highlight", machine.dump());
}

// Highlight frames only the outer cells of every box.
TEST_F(ProblemCellsTest, HighlightOuterCells) {
  layOutFirstSheetOfSeed1(state, console);
  const ScreenImage laidOut = console.screen();
  for (int p = 1; p <= kProblemsPerSheet; ++p) {
    SCOPED_TRACE(::testing::Message() << "problem " << p);
    TestMachine fresh;
    DrillState s = preparedState();
    layOutFirstSheetOfSeed1(s, fresh.console());
    drawHighlight(s, fresh.console(), p);

    const int top = static_cast<int>(s.cells.cellTop[p]);
    const int left = static_cast<int>(s.cells.cellLeft[p]);
    // Starting from the laid-out screen and changing only the frame makes the full comparison fail
    // on a stray cell or a harmed addend.
    ScreenImage expected = laidOut;
    for (const Position cell : frameCells(top, left)) {
      // A char may be signed, which would make 0xDB negative; the cast gives back the byte a cell
      // holds.
      expected.at(cell.row, cell.column) = Cell{static_cast<std::uint8_t>(frameGlyph(cell, top, left)), kBlue};
    }
    EXPECT_TRUE(fresh.console().screen().cells == expected.cells);
    EXPECT_EQ(fresh.console().printPosition(), (Position{top + 4, left + 7}));
    EXPECT_EQ(fresh.console().currentAttribute(), kYellow);
  }
}

// Erase draws the same glyphs in black and stays put.
TEST_F(ProblemCellsTest, EraseInBlack) {
  layOutFirstSheetOfSeed1(state, console);
  drawHighlight(state, console, 11);
  // The erase does not come back here: its last print is the bottom edge, which ends in column 56
  // and leaves the position at 57.
  console.locate(22, 48);
  eraseHighlight(state, console, 11);

  for (const Position cell : frameCells(18, 40)) {
    SCOPED_TRACE(::testing::Message() << "row " << cell.row << " column " << cell.column);
    EXPECT_EQ(console.screen().at(cell.row, cell.column),
              (Cell{static_cast<std::uint8_t>(frameGlyph(cell, 18, 40)), kBlack}));
  }
  EXPECT_EQ(console.printPosition(), (Position{23, 57}));  // just after the bottom edge
  EXPECT_EQ(console.currentAttribute(), kYellow);
}

// ---------------------------------------------------------------- echo and marks

TEST_F(ProblemCellsTest, EchoEndsInTheMiddle) {
  layOutSheet(state, console);
  struct Case {
    int p;
    std::string text;
    int firstColumn;
  };
  // Texts grow leftwards from a fixed end: in box 1 that is column 12, so 123 starts at 10. The
  // cases share one screen, and the longer text covers the 7 before it.
  const Case cases[] = {{1, "7", 12}, {1, "123", 10}, {7, "0000007", 42}, {12, "45", 65}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    echoAnswer(state, console, c.p, c.text);
    const int row = static_cast<int>(state.sheet[c.p].answerRow);
    const int end = static_cast<int>(state.sheet[c.p].answerColumn) + 1;
    EXPECT_EQ(glyphs(console, row, c.firstColumn, end), c.text);
    EXPECT_EQ(console.printPosition(), (Position{row, end + 1}));
  }
}

TEST_F(ProblemCellsTest, EmptyEchoPrintsNothing) {
  layOutSheet(state, console);
  const ScreenImage before = console.screen();
  echoAnswer(state, console, 5, "");
  EXPECT_TRUE(console.screen().cells == before.cells);
}

// Blank answer writes six spaces from the given column.
TEST_F(ProblemCellsTest, BlankAnswerSixSpaces) {
  layOutSheet(state, console);
  echoAnswer(state, console, 2, "123456");
  blankAnswer(state, console, 2, 25);
  EXPECT_EQ(glyphs(console, 8, 24, 31), "        ");
  echoAnswer(state, console, 2, "98");
  // Six spaces go out even for two digits in 29 and 30, so the blank runs on to 34 and the
  // position ends at 35.
  blankAnswer(state, console, 2, 29);
  EXPECT_EQ(glyphs(console, 8, 29, 34), "      ");
  EXPECT_EQ(console.printPosition(), (Position{8, 35}));
}

// Correct mark is two red hearts after the echo.
TEST_F(ProblemCellsTest, TwoRedHearts) {
  setProblem(state, 3, 4, 4);
  layOutSheet(state, console);
  echoAnswer(state, console, 3, "8");
  markCorrect(state, console, 3);
  EXPECT_EQ(glyphs(console, 8, 47, 51), std::string(" 8 ") + kShownHeart + kShownHeart);
  EXPECT_EQ(console.screen().at(8, 50).attribute, kRed);
  EXPECT_EQ(console.screen().at(8, 51).attribute, kRed);
  EXPECT_EQ(console.screen().at(8, 48).attribute, kYellow);
  EXPECT_EQ(console.currentAttribute(), kYellow);
}

// Wrong mark shows the sum through answer text.
TEST_F(ProblemCellsTest, WrongMarkShowsTheSum) {
  // The word wrong takes J - 3 to J + 1, so it hides an answer of up to five characters: 123456
  // begins at J - 4 and its 1 survives. The line below ends in J + 1 too; with a sum of 7 it has
  // six characters and leaves the frame's half block in J - 5.
  struct Case {
    int p;
    float sum;
    std::string echo;
    std::string answerRowText;  // from column J - 5 to J + 1
    std::string itsLine;        // the erased highlight's bottom row, from J - 5 to J + 1
  };
  const Case cases[] = {
      {1, 7, "6", "  wrong", "\xDCits  7"},
      {4, 10, "123456", " 1wrong", "its  10"},
      {9, 0, "1234567", "12wrong", "\xDCits  0"},
      {6, -10, "", "  wrong", "its -10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echo);
    TestMachine fresh;
    DrillState s = preparedState();
    drawEmptySheet(s, fresh.console());
    layOutSheet(s, fresh.console());
    // Set after the layout and apart from the addends, so the mark must take the stored sum and
    // not add again.
    s.sheet[c.p].sum = c.sum;
    drawHighlight(s, fresh.console(), c.p);
    echoAnswer(s, fresh.console(), c.p, c.echo);
    // The erase has to come before the mark: both write the box's bottom row, and the other way
    // round the black edge would cover the sum.
    eraseHighlight(s, fresh.console(), c.p);
    markWrong(s, fresh.console(), c.p);

    const int row = static_cast<int>(s.sheet[c.p].answerRow);
    const int anchor = static_cast<int>(s.sheet[c.p].answerColumn);
    EXPECT_EQ(glyphs(fresh.console(), row, anchor - 5, anchor + 1), c.answerRowText);
    EXPECT_EQ(glyphs(fresh.console(), row + 1, anchor - 5, anchor + 1), c.itsLine);
    EXPECT_EQ(s.answerText, "its " + numberText(c.sum));
    // The sum's last digit lies where the erased edge was black, so it must have been printed in
    // yellow.
    EXPECT_EQ(fresh.console().screen().at(row + 1, anchor + 1).attribute, kYellow);
  }
}

// Right and wrong marks match golden.
TEST_F(ProblemCellsTest, MarksGolden) {
  layOutFirstSheetOfSeed1(state, console);
  drawHighlight(state, console, 1);  // 2 + 2
  echoAnswer(state, console, 1, "4");
  eraseHighlight(state, console, 1);
  markCorrect(state, console, 1);
  drawHighlight(state, console, 2);  // 8 + 2
  echoAnswer(state, console, 2, "11");
  eraseHighlight(state, console, 2);
  markWrong(state, console, 2);
  drawHighlight(state, console, 3);
  expectGolden("sheet_marks", machine.dump());
}

// ---------------------------------------------------------------- blanking

TEST_F(ProblemCellsTest, ClearCellsSparesWalls) {
  // A sheet that was never laid out is the reference for the walls and header.
  TestMachine empty;
  DrillState emptyState = preparedState();
  drawEmptySheet(emptyState, empty.console());

  layOutFirstSheetOfSeed1(state, console);
  echoAnswer(state, console, 1, "4");
  markCorrect(state, console, 1);
  // The frame sits on the box's outermost cells, so a clearing that missed an edge would leave it
  // showing.
  drawHighlight(state, console, 5);
  clearCells(state, console);

  EXPECT_EQ(machine.screenText(), empty.screenText());
  expectGolden("sheet_cleared", machine.dump());
  // Each cell must also be yellow again, including those the blue frame and the red hearts had
  // coloured.
  for (int k = 1; k <= kProblemsPerSheet; ++k) {
    const int top = static_cast<int>(state.cells.cellTop[k]);
    const int left = static_cast<int>(state.cells.cellLeft[k]);
    for (int r = top; r < top + kBoxHeight; ++r) {
      for (int c = left; c < left + kBoxWidth; ++c)
        EXPECT_EQ(console.screen().at(r, c), (Cell{' ', kYellow}));
    }
  }
  // Box 12 is cleared last, and its bottom row ends in column 74.
  EXPECT_EQ(console.printPosition(), (Position{23, 75}));
}

}  // namespace
}  // namespace tallywick::testing
