/*
 * Runs one answer from ready problem to verdict on a simulated machine with scripted keys, then
 * reads back what it left in the drill state, on the screen and in the sound history. The table of
 * answers checks the finished result of each. The stop tests repeat an answer, interrupting it at
 * one stop point after another, and turn what is left into a list of true and false marks that
 * must be true up to some place and false after it. Both kinds prepare the problem the same way,
 * and the state lives outside the machine's run so that it can be examined afterwards.
 */
#include "drill/answer_entry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "clock/elapsed_clock.hpp"
#include "console/pc_keys.hpp"
#include "drill/controller.hpp"
#include "drill/drill_fixture.hpp"
#include "drill/generate_problems.hpp"
#include "sheet/problem_cells.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::glyphs;
using testing::StopPointProbe;
using testing::TestMachine;

constexpr char kShownHeart = '\x03';

std::vector<std::uint32_t> divisorsPlayed(TestMachine& machine) {
  std::vector<std::uint32_t> divisors;
  for (const auto& played : machine.sound().history())
    divisors.push_back(played.note.divisor);
  return divisors;
}

// The tunes are compared whole, so order and repeats count. Their lengths, 4 and 3, are also the
// history sizes that the stage lists below wait for.
const std::vector<std::uint32_t> kCorrectDivisors{1694, 1506, 1506, 1355};
const std::vector<std::uint32_t> kWrongDivisors{3190, 3190, 4017};

// Problem 1 of a laid-out sheet, with the given addends, highlighted and
// waiting for its answer; the clock starts with it.
void readyProblem1(DrillState& state, Console& console, float first, float second) {
  // This fills the whole sheet, so the chosen addends must go in after it and before the layout.
  // The sum is replaced along with them; otherwise the answer would be judged against the
  // generated problem.
  generateProblems(state, console);
  state.sheet[1].first = first;
  state.sheet[1].second = second;
  state.sheet[1].sum = first + second;
  layOutSheet(state, console);
  startClock(state, console);
  state.currentProblem = 1;
  state.answerText.clear();
  drawHighlight(state, console, 1);
}

// The first character of answerRow is column 5, so a last digit at index 7 stands in column 12 and
// the hearts at indexes 9 and 10 in columns 14 and 15. The word "wrong" covers columns 8 to 12,
// over the digits.
struct AnswerCase {
  const char* what;
  std::vector<std::string> keys;
  float first, second;
  bool correct;
  float entered;
  std::string answerRow;  // row 8, columns 5 to 19, inside the erased highlight
  std::string itsLine;    // row 9, columns 7 to 12; empty when right
};

class AnswerProblem : public ::testing::TestWithParam<AnswerCase> {};

// Judges, marks, scores and plays the tune.
TEST_P(AnswerProblem, JudgesAndMarks) {
  const AnswerCase& c = GetParam();
  TestMachine machine;
  machine.at(3s);
  // Each list entry goes in as one key press, all at 3 s, which is why the clock must show 3 at
  // the end.
  for (const std::string& k : c.keys)
    machine.key(k);
  DrillState state;
  const int status = machine.run([&](Console& console) {
    state = testing::setUpWithSeed1(console);
    readyProblem1(state, console, c.first, c.second);
    answerProblem(state, console);
  });
  const Console& console = machine.console();
  EXPECT_EQ(status, -1) << c.what;
  EXPECT_EQ(state.score, c.correct ? 1 : 0) << c.what;
  EXPECT_EQ(state.sheet[1].entered, c.entered) << c.what;
  EXPECT_EQ(glyphs(console, 8, 5, 19), c.answerRow) << c.what;
  // A right answer has no such line, so its empty itsLine is not compared.
  if (!c.correct) {
    EXPECT_EQ(glyphs(console, 9, 7, 12), c.itsLine) << c.what;
  }
  EXPECT_EQ(glyphs(console, 2, 11, 13), c.correct ? " 1 " : " 0 ") << c.what;
  EXPECT_EQ(divisorsPlayed(machine), c.correct ? kCorrectDivisors : kWrongDivisors) << c.what;
  // The highlight is erased: its glyphs stay, black on black.
  EXPECT_EQ(attributeForeground(console.screen().at(4, 4).attribute), 0) << c.what;
  // Two opposite corners of the highlight stand for the whole erasure.
  EXPECT_EQ(attributeForeground(console.screen().at(9, 20).attribute), 0) << c.what;
  // The clock ran while the child thought, and stopped when the key came.
  EXPECT_EQ(glyphs(console, 2, 56, 58), " 3 ") << c.what;
  // Only the foreground bits are compared, and they must be the same after a right and a wrong
  // answer.
  EXPECT_EQ(console.currentAttribute() & 0x0F, 14) << c.what;
}

const std::string kEnter{key_text::kEnter};
const std::string kBackspace{key_text::kBackspace};
const std::string kEsc{key_text::kEsc};
const std::string kF2 = extendedKeyText(pc_key::kF1 + 1);
const std::string kUp = extendedKeyText(pc_key::kUp);
const std::string kAltX = extendedKeyText(45);  // the scan code of X

// An untouched answer and an emptied one differ: Enter alone keeps kUnansweredValue and is wrong
// even for sum 0, while 5, Backspace, Enter leaves 0 and is right. The seven-digit case has no
// Enter because the seventh digit ends the entry; 1234567 fills columns 6 to 12, and "wrong" then
// leaves just the 1 and 2 visible. With -5 + 2 the minus key is ignored, so 3 is entered against a
// sum of -3.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerProblem,
    ::testing::Values(
        AnswerCase{"a digit and Enter", {"7", kEnter}, 3, 4, true, 7, "       7 \x03\x03    ", ""},
        AnswerCase{"Enter alone, sum 0", {kEnter}, 0, 0, false, kUnansweredValue, "   wrong       ", "its  0"},
        AnswerCase{"0 then Enter, sum 0", {"0", kEnter}, 0, 0, true, 0, "       0 \x03\x03    ", ""},
        AnswerCase{"5, Backspace, Enter, sum 0", {"5", kBackspace, kEnter}, 0, 0, true, 0, "         \x03\x03    ", ""},
        AnswerCase{
            "5, Backspace, Enter, sum 3", {"5", kBackspace, kEnter}, 1, 2, false, 0, "   wrong       ", "its  3"},
        AnswerCase{"leading zeros", {"0", "0", "7", kEnter}, 5, 2, true, 7, "     007 \x03\x03    ", ""},
        AnswerCase{"seven digits are wrong at once",
                   {"1", "2", "3", "4", "5", "6", "7"},
                   4,
                   5,
                   false,
                   1234567,
                   " 12wrong       ",
                   "its  9"},
        AnswerCase{"Backspace on an empty answer",
                   {kBackspace, kBackspace, "8", kEnter},
                   4,
                   4,
                   true,
                   8,
                   "       8 \x03\x03    ",
                   ""},
        AnswerCase{"Backspace after three digits",
                   {"1", "2", "3", kBackspace, kEnter},
                   5,
                   7,
                   true,
                   12,
                   "      12 \x03\x03    ",
                   ""},
        AnswerCase{"ignored keys",
                   {"a", " ", "-", ".", "+", kEsc, "\t", kF2, kUp, kAltX, "\x01", "6", kEnter},
                   3,
                   3,
                   true,
                   6,
                   "       6 \x03\x03    ",
                   ""},
        AnswerCase{"a negative sum cannot be typed", {"-", "3", kEnter}, -5, 2, false, 3, "   wrong       ", "its -3"}),
    [](const auto& param) { return std::to_string(param.index); });

TEST(AnswerProblem, TheScoreGrowsFromWhatItWas) {
  TestMachine machine;
  machine.at(1s).type(testing::thenEnter("22"));
  DrillState state;
  machine.run([&](Console& console) {
    state = testing::setUpWithSeed1(console);
    readyProblem1(state, console, 11, 11);
    // Set after the preparation and before the answer, so that 10 proves an addition and also the
    // printing of a second digit.
    state.score = 9;
    answerProblem(state, console);
  });
  EXPECT_EQ(state.score, 10);
  EXPECT_EQ(glyphs(machine.console(), 2, 11, 14), " 10 ");
}

// What an answer has done so far, as marks that stay once made, in the order
// the answer makes them.
using Stages = std::function<std::vector<bool>(TestMachine&, const DrillState&)>;

// The last key changes from 7 to Enter on the way, so the first mark accepts both; otherwise it
// would turn false again. A stop after the score is counted but before it is printed gives eight
// true marks and then three false ones.
std::vector<bool> rightAnswerStages(TestMachine& machine, const DrillState& state) {
  const Console& console = machine.console();
  return {
      state.lastKey == "7" || state.lastKey == key_text::kEnter,
      state.answerText == "7",
      state.sheet[1].entered == 7,
      console.screen().at(8, 12).glyph == '7',
      state.lastKey == key_text::kEnter,
      attributeForeground(console.screen().at(4, 4).attribute) == 0,
      attributeForeground(console.screen().at(9, 20).attribute) == 0,
      state.score == 1,
      console.screen().at(2, 12).glyph == '1',
      machine.sound().history().size() == 4,
      console.screen().at(8, 14).glyph == kShownHeart,
  };
}

// A wrong answer of 9 to 3 + 4, by Enter or (with `digits` 7 long) at once.
std::vector<bool> wrongAnswerStages(TestMachine& machine, const DrillState& state, float typed) {
  // The first mark takes whatever key came, since the last one is Enter in one case and the digit
  // 7 in the other. The score has no mark because a wrong answer leaves it as it was.
  const Console& console = machine.console();
  return {
      !state.lastKey.empty(),
      state.sheet[1].entered == typed,
      attributeForeground(console.screen().at(4, 4).attribute) == 0,
      attributeForeground(console.screen().at(9, 20).attribute) == 0,
      glyphs(console, 8, 8, 12) == "wrong",
      glyphs(console, 9, 7, 12) == "its  7",
      machine.sound().history().size() == 3,
  };
}

// After 5, Backspace and Enter on 3 + 4: the digit taken back, then wrong.
std::vector<bool> takenBackStages(TestMachine& machine, const DrillState& state) {
  const Console& console = machine.console();
  // An empty answer also lacks the 5, so without this condition the marks for its removal would be
  // true before it was typed and false once it was.
  const bool backspaceRead = state.lastKey == key_text::kBackspace || state.lastKey == key_text::kEnter;
  std::vector<bool> stages = {
      !state.lastKey.empty(),
      state.sheet[1].entered != kUnansweredValue,
      backspaceRead,
      backspaceRead && console.screen().at(8, 12).glyph != '5',
      backspaceRead && state.answerText != "5",
      backspaceRead && state.sheet[1].entered == 0,
  };
  // The first two marks are skipped, as the key and the entered value are already covered above;
  // the five from the erasure to the tune remain.
  const std::vector<bool> wrong = wrongAnswerStages(machine, state, 0);
  stages.insert(stages.end(), wrong.begin() + 2, wrong.end());
  return stages;
}

struct StopCase {
  const char* what;
  std::string keys;
  Stages stages;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }
};

class AnswerStops : public ::testing::TestWithParam<StopCase> {};

// A stop at any stop point leaves exactly the steps before it done.
TEST_P(AnswerStops, InOrder) {
  const StopCase& c = GetParam();
  // Shared by both callbacks below: the first sets it up afresh for each run, so nothing carries
  // over, and the second reads the marks from it.
  DrillState state;
  const auto runs = testing::runStoppedAtEveryPoint(
      [&](TestMachine& machine, int stopAt) {
        machine.type(c.keys);
        bool stopped = false;
        int seen = 0;
        machine.run([&](Console& console) {
          state = testing::setUpWithSeed1(console);
          readyProblem1(state, console, 3, 4);
          // Created after the preparation, so that only the stop points within the answer are
          // counted.
          StopPointProbe probe(machine, stopAt, [&] { onStopKey(state); });
          try {
            answerProblem(state, console);
          } catch (const StopClock&) {
            stopped = true;
          }
          // Read while the probe still exists, on the stopped and the completed path alike.
          seen = probe.seen();
        });
        EXPECT_EQ(state.clockStopped, stopped ? 1 : 0) << c.what;
        // The two hearts are one step: never one without the other.
        EXPECT_EQ(machine.console().screen().at(8, 14).glyph == kShownHeart,
                  machine.console().screen().at(8, 15).glyph == kShownHeart)
            << c.what << ", stop point " << stopAt;
        return std::pair{stopped, seen};
      },
      [&](TestMachine& machine) { return c.stages(machine, state); });
  testing::expectStopsLeaveOrderedPrefixes(runs, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnswerStops,
    ::testing::Values(StopCase{"right answer", testing::thenEnter("7"), rightAnswerStages},
                      StopCase{"wrong answer", testing::thenEnter("9"),
                               [](TestMachine& m, const DrillState& s) { return wrongAnswerStages(m, s, 9); }},
                      StopCase{"taken back", "5" + kBackspace + kEnter, takenBackStages},
                      StopCase{"seventh digit", "1234567",
                               [](TestMachine& m, const DrillState& s) { return wrongAnswerStages(m, s, 1234567); }}),
    [](const ::testing::TestParamInfo<StopCase>& param) {
      // Test names may not contain spaces, so they become underscores: "right answer" runs as
      // right_answer. Descriptions must stay unique and otherwise use only letters, digits and
      // underscores.
      std::string name = param.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

}  // namespace
}  // namespace tallywick
