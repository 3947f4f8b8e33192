// The red double-line frame of the twelve boxes and the yellow header labels.
// The frame is drawn once a run; the labels again at every sheet.
#pragma once

#include "console/console.hpp"
#include "drill/drill_state.hpp"

namespace tallywick {

// Where the score and the clock are printed with printNumber: the sign
// position lands on these cells, so the first digit covers the label's "0".
inline constexpr Position kScoreField{2, 11};
inline constexpr Position kClockField{2, 56};

// Expects colour 4 on 0 to be current and leaves it so. Runs before the F1
// trap is armed, so it has no stop points.
void drawGridFrame(DrillState& state, Console& console);

// Leaves foreground 14 current.
void drawHeader(Console& console);

}  // namespace tallywick
