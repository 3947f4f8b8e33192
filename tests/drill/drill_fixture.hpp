// Helpers for driving the drill on the test machine: the state after set-up,
// the sums of a seeded sheet (to script right answers), and a probe that
// abandons an operation at a chosen stop point, as an F1 press does.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "drill/drill_state.hpp"
#include "support/stop_point_probe.hpp"
#include "support/test_machine.hpp"

namespace tallywick::testing {

// The state and screen as the one-time set-up leaves them, with seed 1.
DrillState setUpWithSeed1(Console& console);

using SheetSums = std::array<int, kProblemsPerSheet>;

// The sums of the first `sheets` sheets of seed 1 with the default largest sum.
std::vector<SheetSums> sheetSumsOfSeed1(int sheets);

// The PC key texts of keys without a character.
std::string extendedKey(int code);

}  // namespace tallywick::testing
