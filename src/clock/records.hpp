// Between two sheets, on the bottom row: the best score and best time of the
// run, and the typed largest allowed sum of a problem.
#pragma once

#include <string_view>

#include "console/console.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

inline constexpr std::string_view kMaxSumPrompt = "ENTER NEW HIGH VALUE--";

// Raises the best score, lowers the best time, and shows both on row 25.
void updateRecords(DrillState& state, Console& console);

// Asks on row 25 for a new largest sum and stores it in `maxSum`.
void askMaxSum(DrillState& state, Console& console);

// A typed value as `maxSum` keeps it: inside the range exactly as typed
// (rounded to single precision), outside it the nearest end.
float maxSumFromTyped(double typed);

}  // namespace tallywick
