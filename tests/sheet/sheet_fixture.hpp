// The sheet's screens as the drill draws them, and the exception a test
// throws to abandon a drawing operation at a chosen stop point, as F1 does.
#pragma once

#include <string>

#include "drill/drill_fixture.hpp"
#include "state/drill_state.hpp"

namespace tallywick::testing {

// The screen as the set-up leaves it: black, the red frame, the yellow labels.
void drawEmptySheet(DrillState& state, Console& console);

// Seed 1, the default largest sum, the header reprinted and the sheet laid out,
// as the first sheet of a run appears.
void layOutFirstSheetOfSeed1(DrillState& state, Console& console);

}  // namespace tallywick::testing
