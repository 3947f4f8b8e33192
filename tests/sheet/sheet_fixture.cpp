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

StopPointProbe::StopPointProbe(TestMachine& machine, int abandonAt) : machine_(machine), abandonAt_(abandonAt) {
  machine_.console().setKeyTrap([this] {
    ++seen_;
    if (seen_ == abandonAt_) throw Abandoned{};
    pressF1Now();
  });
  machine_.console().armKeyTrap();
  pressF1Now();
}

StopPointProbe::~StopPointProbe() {
  machine_.console().disarmKeyTrap();
}

// keyPending is the Console's way of taking in what the keyboard delivered.
void StopPointProbe::pressF1Now() {
  machine_.at(machine_.clock().now()).pressF1();
  machine_.console().keyPending();
}

}  // namespace tallywick::testing
