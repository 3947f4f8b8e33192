#include "clock/records.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "drill/controller.hpp"
#include "drill/drill_fixture.hpp"
#include "state/drill_state.hpp"
#include "support/stop_point_probe.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::TestMachine;

// ---------------------------------------------------------------- records

struct RecordsCase {
  const char* what;
  float bestScore, bestTime, score;
  std::int16_t elapsed;
  float newBestScore, newBestTime;
  const char* line;
};

class UpdateRecords : public ::testing::TestWithParam<RecordsCase> {};

// Keeps the best of the run and shows both on row 25.
TEST_P(UpdateRecords, BestOnRow25) {
  const RecordsCase& c = GetParam();
  TestMachine machine;
  DrillState state = testing::preparedState();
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
        RecordsCase{"better score, slower", 3, 20, 7, 400, 7, 20, "BEST SCORE WAS  7    BEST TIME WAS  20 "}),
    [](const auto& param) { return std::to_string(param.index); });

// A line shorter than the last leaves its tail.
TEST(UpdateRecords, ShorterLineLeavesTail) {
  TestMachine machine;
  DrillState state = testing::preparedState();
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

// What the line's text is worth is the number reading's; here only what the
// setting makes of that value: the sum range that keeps every problem in its
// box, and single precision.
TEST(AskMaxSum, ClampsAndRoundsTheTypedValue) {
  struct Case {
    const char* typed;
    float maxSum;
  };
  const Case cases[] = {
      {"15", 15},
      {"0.1", 0.1f},
      {"9999999", 9999999},
      {"9999999.5", 9999999},
      {"10000000", 9999999},
      {"1E39", 9999999},  // beyond single precision, yet no overflow
      {"-4999999", -4999999},
      {"-5000000", -4999999},
      {"-1E30", -4999999},
  };
  for (const Case& c : cases) {
    TestMachine machine;
    machine.at(1s).type(testing::thenEnter(c.typed));
    DrillState state = testing::preparedState();
    EXPECT_EQ(machine.run([&](Console& console) { askMaxSum(state, console); }), -1) << c.typed;
    EXPECT_EQ(state.maxSum, c.maxSum) << '"' << c.typed << '"';
  }
}

// ---------------------------------------------------------------- the line on screen

TEST(AskMaxSum, BlanksAroundThePrompt) {
  TestMachine machine;
  DrillState state = testing::preparedState();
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

// The stop-clock key takes effect only between its steps.
TEST(AskMaxSum, F1OnlyBetweenSteps) {
  const std::vector<StopCase> cases{
      {"F1 before the input: nothing is asked", true, kDefaultMaxSum, "BE"},
      {"F1 while typing: the value is kept, the prompt stays", false, 20, "BEENTER NEW HIGH VALUE--20"},
  };
  for (const StopCase& c : cases) {
    TestMachine machine;
    DrillState state = testing::preparedState();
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
TEST(AskMaxSum, StopLeavesStepsBefore) {
  DrillState state;
  const auto runs = testing::runStoppedAtEveryPoint(
      [&](TestMachine& machine, int stopAt) {
        machine.type("15\r");
        bool stopped = false;
        int seen = 0;
        machine.run([&](Console& console) {
          state = testing::preparedState();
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
