#include "sheet/sheet_fixture.hpp"

#include "drill/generate_problems.hpp"
#include "sheet/grid_frame.hpp"
#include "sheet/problem_cells.hpp"

namespace tallywick::testing {

void drawEmptySheet(DrillState& state, Console& console) {
  console.setColour(14, 0);
  console.clearScreen();
  console.setColour(4, 0);
  drawGridFrame(state, console);
  drawHeader(console);
}

void layOutFirstSheetOfSeed1(DrillState& state, Console& console) {
  drawEmptySheet(state, console);
  console.seedRandom(1);
  generateProblems(state, console);
  drawHeader(console);
  layOutSheet(state, console);
}

}  // namespace tallywick::testing
