// F1 may cut a drawing operation short before any of its steps. Abandoning it
// at every stop point in turn shows that each step has a stop point of its
// own, that nothing runs after the abandoned one, and that the two hearts
// are one step.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "drill/generate_problems.hpp"
#include "sheet/grid_frame.hpp"
#include "sheet/problem_cells.hpp"
#include "sheet/sheet_fixture.hpp"

namespace tallywick::testing {
namespace {

using Operation = std::function<void(DrillState&, Console&)>;
using Preparation = void (*)(DrillState&, Console&);

// Everything a step can change: the screen, the colour in force, the print
// position, and the members of the state the operations write.
std::string snapshot(const TestMachine& machine, Console& console, const DrillState& state) {
  std::ostringstream out;
  out << machine.dump() << "attribute " << console.currentAttribute() << " at " << console.printPosition().row << ','
      << console.printPosition().column << " problem " << state.currentProblem << " text '" << state.answerText << "'";
  for (int p = 1; p <= kProblemsPerSheet; ++p)
    out << ' ' << state.sheet[p].answerRow << ':' << state.sheet[p].answerColumn;
  return out.str();
}

// The screen a drawing operation meets in the drill: a laid-out sheet with
// problem 1 answered wrong and problem 2 highlighted with an answer typed.
void prepareSheet(DrillState& state, Console& console) {
  layOutFirstSheetOfSeed1(state, console);
  drawHighlight(state, console, 1);
  echoAnswer(state, console, 1, "5");
  eraseHighlight(state, console, 1);
  markWrong(state, console, 1);
  state.answerText = "";
  drawHighlight(state, console, 2);
  echoAnswer(state, console, 2, "10");
}

// What the layout meets: the first sheet generated, nothing laid out yet.
void prepareUnlaidSheet(DrillState& state, Console& console) {
  drawEmptySheet(state, console);
  console.seedRandom(1);
  generateProblems(state, console);
  drawHeader(console);
}

struct OperationRun {
  int stopPoints;
  std::string result;
};

// Runs the operation with every stop point delivering; abandons it at stop
// point `abandonAt` (0: never).
OperationRun runOperation(const Operation& operation, int abandonAt, Preparation prepare = prepareSheet) {
  TestMachine machine;
  DrillState state = preparedState();
  prepare(state, machine.console());
  StopPointProbe probe(machine, abandonAt, [] { throw Abandoned{}; });
  try {
    operation(state, machine.console());
  } catch (const Abandoned&) {
  }
  return {probe.seen(), snapshot(machine, machine.console(), state)};
}

struct StepCase {
  const char* name;
  Operation operation;
  int steps;  // Console calls and member changes, the hearts counted once
  Preparation prepare = prepareSheet;
};

// Counts the changes seen between abandoning at stop point k and at k + 1.
// A missing stop point would merge two steps into one change; a step that ran
// after the abandoned stop point would show as a change at k = 1.
TEST(StopPoints, EveryStepHasItsOwnStopPoint) {
  const StepCase cases[] = {
      {"layOutSheet", [](DrillState& s, Console& c) { layOutSheet(s, c); }, 1 + 12 * 10, prepareUnlaidSheet},
      {"drawHighlight", [](DrillState& s, Console& c) { drawHighlight(s, c, 7); }, 3 + 8 * 2 + 2 + 2},
      {"eraseHighlight", [](DrillState& s, Console& c) { eraseHighlight(s, c, 2); }, 3 + 8 * 2 + 2 + 1},
      {"echoAnswer", [](DrillState& s, Console& c) { echoAnswer(s, c, 2, "104"); }, 2},
      {"blankAnswer", [](DrillState& s, Console& c) { blankAnswer(s, c, 2, 29); }, 2},
      {"markCorrect", [](DrillState& s, Console& c) { markCorrect(s, c, 2); }, 4},
      {"markWrong", [](DrillState& s, Console& c) { markWrong(s, c, 2); }, 6},
      {"clearCells", [](DrillState& s, Console& c) { clearCells(s, c); }, 3 * 6 * 4 * 2},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    const OperationRun whole = runOperation(c.operation, 0, c.prepare);
    TestMachine untouched;
    DrillState before = preparedState();
    c.prepare(before, untouched.console());
    std::string previous = runOperation(c.operation, 1, c.prepare).result;
    EXPECT_EQ(previous, snapshot(untouched, untouched.console(), before)) << "work done before the first stop point";

    int changes = 0;
    for (int k = 2; k <= whole.stopPoints + 1; ++k) {
      const std::string current = k <= whole.stopPoints ? runOperation(c.operation, k, c.prepare).result : whole.result;
      if (current != previous) ++changes;
      previous = current;
    }
    EXPECT_EQ(changes, c.steps);
  }
}

TEST(StopPoints, HeartsAreBothOrNeither) {
  const Operation mark = [](DrillState& s, Console& c) { markCorrect(s, c, 2); };
  const int stopPoints = runOperation(mark, 0).stopPoints;
  std::set<int> heartCounts;
  for (int k = 1; k <= stopPoints; ++k) {
    const std::string screen = runOperation(mark, k).result;
    int hearts = 0;
    for (std::size_t at = screen.find("♥"); at != std::string::npos; at = screen.find("♥", at + 1))
      ++hearts;
    heartCounts.insert(hearts);
  }
  EXPECT_EQ(heartCounts, (std::set<int>{0, 2}));
}

// A stop inside the highlight, its erasure or the hearts leaves their colour
// in force for whatever the drill prints next.
TEST(StopPoints, ColourStaysInForce) {
  struct Case {
    const char* name;
    Operation operation;
    int foreground;
  };
  const Case cases[] = {
      {"drawHighlight", [](DrillState& s, Console& c) { drawHighlight(s, c, 7); }, 1},
      {"eraseHighlight", [](DrillState& s, Console& c) { eraseHighlight(s, c, 2); }, 0},
      {"markCorrect", [](DrillState& s, Console& c) { markCorrect(s, c, 2); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<int> foregrounds;
    const int stopPoints = runOperation(c.operation, 0).stopPoints;
    for (int k = 1; k <= stopPoints; ++k) {
      TestMachine machine;
      DrillState state = preparedState();
      prepareSheet(state, machine.console());
      StopPointProbe probe(machine, k, [] { throw Abandoned{}; });
      try {
        c.operation(state, machine.console());
      } catch (const Abandoned&) {
      }
      foregrounds.insert(attributeForeground(static_cast<std::uint8_t>(machine.console().currentAttribute())));
    }
    EXPECT_EQ(foregrounds, (std::set<int>{14, c.foreground}));
  }
}

}  // namespace
}  // namespace tallywick::testing
