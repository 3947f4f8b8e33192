// Numbers too wide for their box: nothing clips them, they overwrite the walls
// and neighbouring boxes, and a start column left of the screen is error 5.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sheet/grid_frame.hpp"
#include "sheet/problem_cells.hpp"
#include "sheet/sheet_fixture.hpp"

namespace tallywick::testing {
namespace {

constexpr char kVertical = '\xBA';
constexpr char kHorizontal = '\xCD';

constexpr float kTwoTo30 = 1073741824;       // 10 digits
constexpr float kTwoTo27 = 134217728;        // 9 digits
constexpr float kTwoTo34 = 17179869184.0f;   // 11 digits
constexpr float kTwoTo37 = 137438953472.0f;  // 12 digits
constexpr float kTwoTo24 = 16777216;         // 8 digits

DrillState stateWithProblem(int p, float first, float second) {
  DrillState state = preparedState();
  setProblem(state, p, first, second);
  return state;
}

// Wide addends overwrite the walls until clearCells.
TEST(LongNumbers, OverwriteWalls) {
  TestMachine machine;
  Console& console = machine.console();
  DrillState state = stateWithProblem(1, kTwoTo30, 0);
  state.sheet[2].second = kTwoTo27;
  drawEmptySheet(state, console);
  layOutSheet(state, console);

  // Box 1: " 1073741824" starts in column 2, its first digit on the left wall.
  EXPECT_EQ(glyphs(console, 5, 2, 13), " 1073741824 ");
  // Its dash line is 14 long, from column 8 onto the wall in column 21.
  EXPECT_EQ(glyphs(console, 7, 8, 22), std::string(14, '-') + ' ');
  // Box 2: "+ " and " 134217728" start in column 19, the sign position on the wall.
  EXPECT_EQ(glyphs(console, 6, 19, 30), "+  134217728");

  clearCells(state, console);
  EXPECT_EQ(glyphs(console, 5, 2, 4), " 1 ");
  EXPECT_EQ(glyphs(console, 5, 3, 3), "1");
  EXPECT_EQ(glyphs(console, 7, 21, 21), "-");
  EXPECT_EQ(glyphs(console, 6, 21, 21), " ");
  // Walls that nothing reached are still there.
  EXPECT_EQ(glyphs(console, 6, 3, 3), std::string(1, kVertical));
  EXPECT_EQ(glyphs(console, 8, 21, 21), std::string(1, kVertical));
  EXPECT_EQ(glyphs(console, 10, 8, 8), std::string(1, kHorizontal));
}

struct Threshold {
  const char* name;
  int p;
  float first;
  float second;
  float sum;
  bool drawWrongMark;
  int expectedStatus;  // -1: the drawing finishes
};

// In the left column of boxes: a first addend of 12 digits, a second addend of
// 10 digits, and an "its " line of an 8-digit sum each need a column left of
// column 1. One digit fewer just fits, starting in column 1. A minus sign
// takes the place of the leading space and changes nothing.
TEST(LongNumbers, LeftOfTheScreenIsError5) {
  const Threshold cases[] = {
      {"first addend, 11 digits", 1, kTwoTo34, 0, 0, false, -1},
      {"first addend, 12 digits", 1, kTwoTo37, 0, 0, false, 5},
      {"first addend, -11 digits", 5, -kTwoTo34, 0, 0, false, -1},
      {"first addend, -12 digits", 5, -kTwoTo37, 0, 0, false, 5},
      {"second addend, 9 digits", 9, 0, kTwoTo27, 0, false, -1},
      {"second addend, 10 digits", 9, 0, kTwoTo30, 0, false, 5},
      {"second addend, -10 digits", 1, 0, -kTwoTo30, 0, false, 5},
      {"its line, 7 digits", 1, 0, 0, 9999999, true, -1},
      {"its line, 8 digits", 1, 0, 0, kTwoTo24, true, 5},
      {"its line, -8 digits", 5, 0, 0, -kTwoTo24, true, 5},
      {"12 digits in the second column of boxes", 2, kTwoTo37, kTwoTo30, kTwoTo24, true, -1},
  };
  for (const Threshold& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine machine;
    DrillState state = preparedState();
    state.sheet[c.p] = Problem{c.first, c.second, c.sum, kUnansweredValue, 0, 0};
    const int status = machine.run([&](Console& console) {
      drawEmptySheet(state, console);
      layOutSheet(state, console);
      if (c.drawWrongMark) markWrong(state, console, c.p);
    });
    EXPECT_EQ(status, c.expectedStatus);
    const bool errorShown = machine.screenText().find("Error 5  at pgm-ctr: 1 ") != std::string::npos;
    EXPECT_EQ(errorShown, c.expectedStatus == 5);
    EXPECT_EQ(machine.frontEnd().finished(), c.expectedStatus == 5);
  }
}

// What fits starts in column 1 exactly, and the wide texts read back whole.
TEST(LongNumbers, WidestStartInColumn1) {
  TestMachine machine;
  Console& console = machine.console();
  DrillState state = stateWithProblem(1, kTwoTo34, kTwoTo27);
  state.sheet[1].sum = 9999999;
  drawEmptySheet(state, console);
  layOutSheet(state, console);
  markWrong(state, console, 1);
  EXPECT_EQ(glyphs(console, 5, 1, 13), " 17179869184 ");
  EXPECT_EQ(glyphs(console, 6, 1, 12), "+  134217728");
  EXPECT_EQ(glyphs(console, 9, 1, 12), "its  9999999");
}

}  // namespace
}  // namespace tallywick::testing
