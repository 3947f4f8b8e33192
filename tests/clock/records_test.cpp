#include "clock/records.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "drill/controller.hpp"
#include "drill/drill_state.hpp"
#include "support/stop_point_probe.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::TestMachine;

DrillState stateBetweenSheets() {
  DrillState state;
  state.blank19 = spaceText(19);
  state.maxSum = kDefaultMaxSum;
  state.bestTime = kInitialBestTime;
  return state;
}

// ---------------------------------------------------------------- records

struct RecordsCase {
  const char* what;
  float bestScore, bestTime, score;
  std::int16_t elapsed;
  float newBestScore, newBestTime;
  const char* line;
};

class UpdateRecords : public ::testing::TestWithParam<RecordsCase> {};

TEST_P(UpdateRecords, KeepsTheBestOfTheRunAndShowsBothOnRow25) {
  const RecordsCase& c = GetParam();
  TestMachine machine;
  DrillState state = stateBetweenSheets();
  state.bestScore = c.bestScore;
  state.bestTime = c.bestTime;
  state.score = c.score;
  state.elapsedSeconds = c.elapsed;
  machine.run([&](Console& console) {
    console.setColour(14, 0);
    updateRecords(state, console);
  });
  EXPECT_EQ(state.bestScore, c.newBestScore) << c.what;
  EXPECT_EQ(state.bestTime, c.newBestTime) << c.what;
  const std::string row = machine.row(25);
  const std::size_t length = std::string(c.line).size();
  EXPECT_EQ(row.substr(0, length), c.line) << c.what;
  EXPECT_EQ(row.find_first_not_of(' ', length), std::string::npos) << c.what;
  EXPECT_EQ(attributeForeground(machine.console().screen().at(25, 1).attribute), 4);
  EXPECT_EQ(machine.console().currentAttribute(), 0x0E);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateRecords,
    ::testing::Values(
        RecordsCase{"first counted sheet", 0, kInitialBestTime, 12, 45, 12, 45,
                    "BEST SCORE WAS  12    BEST TIME WAS  45 "},
        RecordsCase{"a tie changes nothing", 12, 45, 12, 45, 12, 45, "BEST SCORE WAS  12    BEST TIME WAS  45 "},
        RecordsCase{"worse on both", 9, 30, 5, 31, 9, 30, "BEST SCORE WAS  9    BEST TIME WAS  30 "},
        RecordsCase{"quicker with no right answer", 9, 30, 0, 12, 9, 12, "BEST SCORE WAS  9    BEST TIME WAS  12 "},
        RecordsCase{"better score, slower", 3, 20, 7, 400, 7, 20, "BEST SCORE WAS  7    BEST TIME WAS  20 "}));

TEST(UpdateRecords, ALineShorterThanTheLastLeavesItsTail) {
  TestMachine machine;
  DrillState state = stateBetweenSheets();
  machine.run([&](Console& console) {
    state.score = 12;
    state.elapsedSeconds = 1000;
    updateRecords(state, console);
    state.elapsedSeconds = 95;
    updateRecords(state, console);
  });
  EXPECT_EQ(machine.row(25).substr(36, 6), " 95 0 ");
}

// ---------------------------------------------------------------- typed largest sum

struct TypedCase {
  const char* typed;
  float maxSum;
};

class TypedMaxSum : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedMaxSum, BecomesTheNumberTheLineBeginsWithWithinTheRangeThatFits) {
  const TypedCase& c = GetParam();
  TestMachine machine;
  machine.at(1s).type(c.typed).type("\r");
  DrillState state = stateBetweenSheets();
  EXPECT_EQ(machine.run([&](Console& console) { askMaxSum(state, console); }), -1);
  EXPECT_EQ(state.maxSum, c.maxSum) << '"' << c.typed << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedMaxSum,
    ::testing::Values(TypedCase{"", 0}, TypedCase{"15", 15}, TypedCase{"   15", 15}, TypedCase{"15 apples", 15},
                      TypedCase{"apples", 0}, TypedCase{"-5", -5}, TypedCase{"7.5", 7.5f}, TypedCase{".5", 0.5f},
                      TypedCase{"1E2", 100}, TypedCase{"1e2", 100}, TypedCase{"1D2", 100}, TypedCase{"1E", 0},
                      TypedCase{"2E+", 0}, TypedCase{"&H1F", 31}, TypedCase{"&h1f", 31}, TypedCase{"&O17", 15},
                      TypedCase{"&Q17", 15}, TypedCase{"&17", 15}, TypedCase{"&B101", 5}, TypedCase{"&HFFFF", -1},
                      TypedCase{"&H10000", 0}, TypedCase{"1234567890123456789", 0}, TypedCase{"1E400", 0},
                      // The ends of the range, and beyond them.
                      TypedCase{"1E39", 9999999}, TypedCase{"9999999", 9999999}, TypedCase{"10000000", 9999999},
                      TypedCase{"9999999.5", 9999999}, TypedCase{"-4999999", -4999999}, TypedCase{"-5000000", -4999999},
                      TypedCase{"-1E30", -4999999}, TypedCase{"0.1", 0.1f}));

// ---------------------------------------------------------------- the line on screen

TEST(AskMaxSum, BlanksTheRowAroundThePromptAndLeavesColumns1To50BlankAfterEnter) {
  TestMachine machine;
  DrillState state = stateBetweenSheets();
  machine.at(1s).type("123\r");
  std::string promptRow;
  machine.run([&](Console& console) {
    console.setColour(4, 0);
    console.locate(25, 1);
    console.printText(std::string(80, '#'));
    console.setColour(14, 0);
    askMaxSum(state, console);
  });
  EXPECT_EQ(state.maxSum, 123);
  EXPECT_EQ(machine.row(25), std::string(78, ' ') + "##");
  EXPECT_EQ(state.blank50, std::string(50, ' '));
  // The row above is the sheet's: nothing scrolled.
  EXPECT_EQ(machine.row(24), std::string(80, ' '));
}

// ---------------------------------------------------------------- the stop-clock key during the input

struct StopCase {
  const char* what;
  bool f1BeforeTheInput;
  float maxSum;
  const char* row25;
};

TEST(AskMaxSum, TheStopClockKeyTakesEffectOnlyBetweenItsSteps) {
  const std::vector<StopCase> cases{
      {"F1 before the input: nothing is asked", true, kDefaultMaxSum, "BE"},
      {"F1 while typing: the value is kept, the prompt stays", false, 20, "BEENTER NEW HIGH VALUE--20"},
  };
  for (const StopCase& c : cases) {
    TestMachine machine;
    DrillState state = stateBetweenSheets();
    if (c.f1BeforeTheInput) machine.at(500ms).pressF1();
    machine.at(1s).type("2");
    machine.at(2s).pressF1();
    machine.at(3s).type("0\r");
    bool stopped = false;
    machine.run([&](Console& console) {
      console.setKeyTrap([&state] { onStopKey(state); });
      console.armKeyTrap();
      console.locate(25, 1);
      console.printText("BE");
      // Let what comes before the first typed key reach the Console.
      while (!console.keyPending()) {
      }
      try {
        askMaxSum(state, console);
      } catch (const StopClock&) {
        stopped = true;
      }
    });
    EXPECT_TRUE(stopped) << c.what;
    EXPECT_EQ(state.clockStopped, 1) << c.what;
    EXPECT_EQ(state.maxSum, c.maxSum) << c.what;
    const std::string row = machine.row(25);
    EXPECT_EQ(row.substr(0, std::string(c.row25).size()), c.row25) << c.what;
    EXPECT_EQ(row.find_first_not_of(' ', std::string(c.row25).size()), std::string::npos) << c.what;
  }
}

// A stop can fall before each step of the input of a new largest sum, but
// not between the four blanks of the row nor inside the typing.
TEST(AskMaxSum, AStopAtAnyStopPointLeavesExactlyTheStepsBeforeItDone) {
  DrillState state;
  const auto runs = testing::runStoppedAtEveryPoint(
      [&](TestMachine& machine, int stopAt) {
        machine.type("15\r");
        bool stopped = false;
        int seen = 0;
        machine.run([&](Console& console) {
          state = stateBetweenSheets();
          console.locate(25, 1);
          console.printText(std::string(79, 'x'));
          testing::StopPointProbe probe(machine, stopAt, [&] { onStopKey(state); });
          try {
            askMaxSum(state, console);
          } catch (const StopClock&) {
            stopped = true;
          }
          seen = probe.seen();
        });
        const Console& console = machine.console();
        EXPECT_EQ(console.screen().at(25, 40).glyph, console.screen().at(25, 78).glyph)
            << "stop point " << stopAt << ": the row is blanked in one step";
        return std::pair{stopped, seen};
      },
      [&](TestMachine& machine) {
        const Console& console = machine.console();
        return testing::StageMarks{
            console.screen().at(25, 78).glyph == ' ',
            state.maxSum == 15,
            state.maxSum == 15 && (console.printPosition() == Position{25, 1} || !state.blank50.empty()),
            state.blank50 == std::string(50, ' '),
            // The prompt blanked again after Enter.
            state.maxSum == 15 && console.screen().at(25, 3).glyph == ' ',
        };
      });
  testing::expectStopsLeaveOrderedPrefixes(runs, "askMaxSum");
}

}  // namespace
}  // namespace tallywick
