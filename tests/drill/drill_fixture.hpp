// Helpers for driving the drill on the test machine, shared by the tests of
// the drill, the sheet and the clock: the state as the one-time set-up leaves
// it, the sums of a seeded sheet (to script right answers), and the screen
// read back as glyph bytes.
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

// The state alone as the set-up leaves it, for tests that draw their own screen.
DrillState preparedState();

using SheetSums = std::array<int, kProblemsPerSheet>;

// The sums of the first `sheets` sheets of seed 1 with the default largest sum.
std::vector<SheetSums> sheetSumsOfSeed1(int sheets);

// The keys of `text` typed one by one, then Enter.
std::string thenEnter(const std::string& text);

// The glyph bytes of columns `from` to `to` of one row.
std::string glyphs(const Console& console, int row, int from, int to);

}  // namespace tallywick::testing
