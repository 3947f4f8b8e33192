// The red double-line frame of the twelve boxes and the yellow header labels.
// The frame is drawn once a run; the labels again at every sheet.
#pragma once

#include "console/console.hpp"
#include "sheet/sheet_geometry.hpp"

namespace tallywick {

// The sheet draws from the drill's one record, which the drill owns; the
// sheet's headers name it without depending on the drill's.
struct DrillState;

// Expects the frame colour on black to be current and leaves it so. Runs before the F1
// trap is armed, so it has no stop points.
void drawGridFrame(const DrillState& state, Console& console);

// Leaves the text colour current.
void drawHeader(Console& console);

}  // namespace tallywick
