// Helpers for driving the drill on the test machine: the state after set-up,
// the sums of a seeded sheet (to script right answers), and a probe that
// abandons an operation at a chosen stop point, as an F1 press does.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "drill/drill_state.hpp"
#include "support/test_machine.hpp"

namespace tallywick::testing {

// The state and screen as the one-time set-up leaves them, with seed 1.
DrillState setUpWithSeed1(Console& console);

using SheetSums = std::array<int, kProblemsPerSheet>;

// The sums of the first `sheets` sheets of seed 1 with the default largest sum.
std::vector<SheetSums> sheetSumsOfSeed1(int sheets);

// The PC key texts of keys without a character.
std::string extendedKey(int code);

// Each time the F1 trap's handler runs it presses F1 again, so every stop
// point delivers; at the chosen one (counted from 1) it sets `clockStopped`
// and abandons the work the way the drill's own handler does. 0 never stops.
class StopPointProbe {
 public:
  StopPointProbe(TestMachine& machine, DrillState& state, int stopAt);
  ~StopPointProbe();
  StopPointProbe(const StopPointProbe&) = delete;
  StopPointProbe& operator=(const StopPointProbe&) = delete;

  int seen() const { return seen_; }

 private:
  void pressF1Now();

  TestMachine& machine_;
  int seen_ = 0;
};

}  // namespace tallywick::testing
