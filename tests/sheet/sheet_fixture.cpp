/*
 * Brings a state and console to the screens the sheet tests start from, the laid-out one built on
 * the empty one, and sets single problems by hand.
 */
#include "sheet/sheet_fixture.hpp"

#include "drill/generate_problems.hpp"
#include "sheet/grid_frame.hpp"
#include "sheet/problem_cells.hpp"
#include "sheet/sheet_geometry.hpp"

namespace tallywick::testing {

void drawEmptySheet(DrillState& state, Console& console) {
  // As the title leaves it, then as the set-up clears and draws.
  console.setColour(kTextColour, kBackgroundColour);
  console.clearScreen();
  console.setColour(kFrameColour, kBackgroundColour);
  drawGridFrame(state, console);
  drawHeader(console);
}

void layOutFirstSheetOfSeed1(DrillState& state, Console& console) {
  drawEmptySheet(state, console);
  // Seeding must come before generation, or the problems would not repeat from run to run.
  console.seedRandom(1);
  generateProblems(state, console);
  drawHeader(console);
  layOutSheet(state, console);
}

void setProblem(DrillState& state, int p, float first, float second) {
  state.sheet[p].first = first;
  state.sheet[p].second = second;
  // The sum is stored, so it has to change with the addends.
  state.sheet[p].sum = first + second;
}

}  // namespace tallywick::testing
