#include <gtest/gtest.h>

#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using testing::TestMachine;

class Screen : public ::testing::Test {
 protected:
  TestMachine machine;
  Console& console = machine.console();

  char glyphAt(int row, int column) const { return static_cast<char>(console.screen().at(row, column).glyph); }
  std::string textAt(int row, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length; ++c)
      out += glyphAt(row, c);
    return out;
  }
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

TEST_F(Screen, ColourPartsAreReplacedSeparately) {
  console.setColour(14, 0);
  EXPECT_EQ(console.currentAttribute(), 0x0E);
  console.setColour(std::nullopt, 9);  // background 8-15 acts as 0-7
  EXPECT_EQ(console.currentAttribute(), 0x1E);
  console.setColour(20);  // 16-31 is 0-15 with blink
  EXPECT_EQ(console.currentAttribute(), 0x94);
  console.setColour(4);  // a plain foreground takes the blink away
  EXPECT_EQ(console.currentAttribute(), 0x14);
}

TEST_F(Screen, ClearScreenUsesTheCurrentColourAndHomesThePosition) {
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

TEST_F(Screen, NumberPutsItsSignPositionFirstAndASpaceAfter) {
  console.locate(2, 11);
  console.printNumber(12);
  EXPECT_EQ(textAt(2, 11, 4), " 12 ");
  EXPECT_EQ(console.printPosition(), (Position{2, 15}));
  console.locate(2, 56);
  console.printNumber(-7);
  EXPECT_EQ(textAt(2, 56, 3), "-7 ");
}

TEST_F(Screen, TextThatDoesNotFitStartsOnTheNextRow) {
  console.locate(5, 75);
  console.printText("0123456789");
  EXPECT_EQ(textAt(6, 1, 10), "0123456789");
  EXPECT_EQ(glyphAt(5, 75), ' ');
  EXPECT_EQ(console.printPosition(), (Position{6, 11}));
}

TEST_F(Screen, TextEndingInColumn80FitsAndMovesToTheNextRow) {
  console.locate(5, 71);
  console.printText("0123456789");
  EXPECT_EQ(textAt(5, 71, 10), "0123456789");
  EXPECT_EQ(console.printPosition(), (Position{6, 1}));
  console.locate(1, 75);
  console.printText(console.charText(187));
  EXPECT_EQ(console.printPosition(), (Position{1, 76})) << "column 75 is no edge";
}

TEST_F(Screen, NewLineScrollsRowsOneTo24FromRow24And25) {
  for (const int fromRow : {24, 25}) {
    fillRows();
    console.setColour(std::nullopt, 1);
    console.locate(fromRow, 40);
    console.newLine();
    EXPECT_EQ(glyphAt(1, 1), 'B') << "row 1 is lost, row 2 moves up";
    EXPECT_EQ(glyphAt(23, 1), 'X');
    EXPECT_EQ(console.screen().at(24, 1), (Cell{' ', 0x17})) << "row 24 becomes spaces in the current colour";
    EXPECT_EQ(glyphAt(25, 1), 'Y') << "row 25 never scrolls";
    EXPECT_EQ(console.printPosition(), (Position{24, 1}));
    console.setColour(std::nullopt, 0);
    console.clearScreen();
  }
}

TEST_F(Screen, NewLineAboveRow24OnlyMoves) {
  fillRows();
  console.locate(23, 7);
  console.newLine();
  EXPECT_EQ(console.printPosition(), (Position{24, 1}));
  EXPECT_EQ(glyphAt(1, 1), 'A');
}

TEST_F(Screen, WritingColumn80OfRow25ScrollsTheRowsAbove) {
  fillRows();
  console.locate(25, 79);
  console.printText("yz");
  EXPECT_EQ(textAt(25, 79, 2), "yz");
  EXPECT_EQ(glyphAt(1, 1), 'B');
  EXPECT_EQ(console.printPosition(), (Position{24, 1}));
}

TEST_F(Screen, ControlCodesActInsteadOfShowing) {
  console.locate(3, 3);
  console.printText("a\tb");
  EXPECT_EQ(glyphAt(3, 9), 'b') << "a tab fills up to the next stop, column 9";
  console.printText("\r");
  EXPECT_EQ(console.printPosition(), (Position{4, 1}));
  console.printText(std::string("\x07\x1c\x1c\x1dq", 5));
  EXPECT_EQ(glyphAt(4, 2), 'q') << "bell shows nothing; right, right, left";
  console.printText(std::string("\x1e\x1e\x1fw", 4));
  EXPECT_EQ(glyphAt(3, 3), 'w');
  console.printText("\x0b");
  EXPECT_EQ(console.printPosition(), (Position{1, 1}));
  console.printText(std::string("\x01\x02\x1b", 3));
  EXPECT_EQ(textAt(1, 1, 3), std::string("\x01\x02\x1b", 3)) << "other codes below 32 are glyphs";
  console.printText("\x0c");
  EXPECT_EQ(glyphAt(1, 1), ' ');
}

struct BadArgument {
  const char* what;
  std::function<void(Console&)> call;
  FaultSite site;
};

TEST(ScreenErrors, ArgumentsOffTheScreenAreFatalErrorFive) {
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
    TestMachine machine;
    EXPECT_EQ(machine.run(c.call), 5) << c.what;
    EXPECT_TRUE(machine.frontEnd().finished()) << c.what;
    const std::string line = "Error 5  at pgm-ctr: " + std::to_string(static_cast<int>(c.site)) + " ";
    EXPECT_EQ(machine.row(2).substr(0, line.size()), line) << c.what;
  }
}

TEST(ScreenErrors, TheErrorLineIsGreyOnANewLineWithoutTheFitTest) {
  TestMachine machine;
  const int status = machine.run([](Console& c) {
    c.setColour(14, 1);
    c.locate(25, 70);
    c.printText("x");
    c.fatalError(kErrorOverflow, FaultSite::ProblemSum);
  });
  EXPECT_EQ(status, 6) << "the error number is the exit status";
  EXPECT_EQ(machine.row(24).substr(0, 22), "Error 6  at pgm-ctr: 2");
  EXPECT_EQ(machine.console().screen().at(24, 1).attribute, 0x07);
  EXPECT_EQ(machine.row(25)[69], 'x') << "row 25 stays where it was";
  EXPECT_EQ(machine.row(23)[0], ' ') << "the scroll moved the old row 24 up";
}

}  // namespace
}  // namespace tallywick
