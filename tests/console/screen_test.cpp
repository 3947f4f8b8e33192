/*
 * Checks screen output through the Console, from the caller's calls to the cells of the machine's
 * screen, and what a fatal error leaves behind. The fixture tests drive a console directly and
 * read back glyphs, colours and the print position. The error tests pass the calls to the
 * machine's run instead, because a fatal error ends the run: its number comes back as the result
 * and its message stays on the screen.
 */
#include <gtest/gtest.h>

#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using testing::TestMachine;

class Screen : public ::testing::Test {
 protected:
  // Must stay declared before the console reference, which is initialised from it; members are
  // initialised in order of declaration.
  TestMachine machine;
  Console& console = machine.console();

  char glyphAt(int row, int column) const { return static_cast<char>(console.screen().at(row, column).glyph); }
  // Where every glyph is ASCII, as in the texts these tests print.
  std::string textAt(int row, int column, int length) const {
    // Columns count from 1, string positions from 0.
    return machine.row(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
  }
  // One letter in column 1 is far from the right edge, so even the print on row 25 does not
  // scroll.
  void fillRows() {
    for (int r = 1; r <= kScreenRows; ++r) {
      console.locate(r, 1);
      console.printText(std::string(1, static_cast<char>('A' + r - 1)));
    }
  }
};

TEST_F(Screen, StartsBlankInGreyOnBlack) {
  EXPECT_EQ(console.screen().at(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(console.currentAttribute(), 0x07);
}

// Foreground 14 on background 1 gives 1 * 16 + 14, which is 0x1E.
TEST_F(Screen, ClearScreenInTheCurrentColour) {
  console.setColour(14, 1);
  console.locate(10, 10);
  console.clearScreen();
  EXPECT_EQ(console.screen().at(25, 80), (Cell{' ', 0x1E}));
  EXPECT_EQ(console.printPosition(), (Position{1, 1}));
}

TEST_F(Screen, TwoHeartsMoveTwoColumns) {
  console.locate(8, 14);
  console.printText(console.charText(3) + console.charText(3));
  EXPECT_EQ(glyphAt(8, 14), 3);
  EXPECT_EQ(glyphAt(8, 15), 3);
  EXPECT_EQ(console.printPosition(), (Position{8, 16}));
}

// A number is followed by a space as well: 12 takes four columns, 11 to 14, and leaves the
// position at 15.
TEST_F(Screen, NumberHasItsSignPositionFirst) {
  console.locate(2, 11);
  console.printNumber(12);
  EXPECT_EQ(textAt(2, 11, 4), " 12 ");
  EXPECT_EQ(console.printPosition(), (Position{2, 15}));
  console.locate(2, 56);
  console.printNumber(-7);
  EXPECT_EQ(textAt(2, 56, 3), "-7 ");
}

TEST_F(Screen, LongTextStartsOnTheNextRow) {
  console.locate(5, 75);
  console.printText("0123456789");
  EXPECT_EQ(textAt(6, 1, 10), "0123456789");
  EXPECT_EQ(glyphAt(5, 75), ' ');
  EXPECT_EQ(console.printPosition(), (Position{6, 11}));
}

TEST_F(Screen, NewLineScrollsFromRow24And25) {
  for (const int fromRow : {24, 25}) {
    fillRows();
    // Set after the rows are filled, so that the letters stay on black and only the newly blanked
    // row can have background 1. The foreground stays 7, hence 0x17.
    console.setColour(std::nullopt, 1);
    console.locate(fromRow, 40);
    console.newLine();
    EXPECT_EQ(glyphAt(1, 1), 'B') << "row 1 is lost, row 2 moves up";
    EXPECT_EQ(glyphAt(23, 1), 'X');
    EXPECT_EQ(console.screen().at(24, 1), (Cell{' ', 0x17})) << "row 24 becomes spaces in the current colour";
    EXPECT_EQ(glyphAt(25, 1), 'Y') << "row 25 never scrolls";
    EXPECT_EQ(console.printPosition(), (Position{24, 1}));
    // Back to black before clearing, or the second pass would begin on a blue screen.
    console.setColour(std::nullopt, 0);
    console.clearScreen();
  }
}

struct BadArgument {
  const char* what;
  std::function<void(Console&)> call;
  FaultSite site;
};

TEST(ScreenErrors, OffTheScreenIsErrorFive) {
  const BadArgument cases[] = {
      {"row 0", [](Console& c) { c.locate(0, 1); }, FaultSite::Locate},
      {"row 26", [](Console& c) { c.locate(26, 1); }, FaultSite::Locate},
      {"column 0", [](Console& c) { c.locate(1, 0); }, FaultSite::Locate},
      {"column 81", [](Console& c) { c.locate(1, 81); }, FaultSite::Locate},
      {"foreground 32", [](Console& c) { c.setColour(32); }, FaultSite::SetColour},
      {"background 16", [](Console& c) { c.setColour(std::nullopt, 16); }, FaultSite::SetColour},
      {"code 256", [](Console& c) { c.charText(256); }, FaultSite::CharText},
      {"code -1", [](Console& c) { c.charText(-1); }, FaultSite::CharText},
  };
  for (const auto& c : cases) {
    // A fault finishes the front end, so each case needs a machine of its own.
    TestMachine machine;
    EXPECT_EQ(machine.run(c.call), 5) << c.what;
    EXPECT_TRUE(machine.frontEnd().finished()) << c.what;
    // Both numbers are printed with their sign position and a trailing space, which is why two
    // spaces follow the 5. The message is on row 2 because it begins on a new line after row 1.
    const std::string line = "Error 5  at pgm-ctr: " + std::to_string(static_cast<int>(c.site)) + " ";
    EXPECT_EQ(machine.row(2).substr(0, line.size()), line) << c.what;
  }
}

TEST(ScreenErrors, GreyLineWithoutFitTest) {
  TestMachine machine;
  const int status = machine.run([](Console& c) {
    // A colour other than grey, so that 0x07 on the message shows that the error sets its own
    // colour.
    c.setColour(14, 1);
    c.locate(25, 70);
    c.printText("x");
    c.fatalError(kErrorOverflow, FaultSite::ProblemSum);
  });
  EXPECT_EQ(status, 6) << "the error number is the exit status";
  EXPECT_EQ(machine.row(24).substr(0, 22), "Error 6  at pgm-ctr: 2");
  EXPECT_EQ(machine.console().screen().at(24, 1).attribute, 0x07);
  // Index 69 is column 70, where the x was printed.
  EXPECT_EQ(machine.row(25)[69], 'x') << "row 25 stays where it was";
  EXPECT_EQ(machine.row(23)[0], ' ') << "the scroll moved the old row 24 up";
}

}  // namespace
}  // namespace tallywick
