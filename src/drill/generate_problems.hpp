// The twelve random problems of a sheet, each within the largest allowed sum.
#pragma once

#include "console/console.hpp"
#include "drill/drill_state.hpp"

namespace tallywick {

// Draws two numbers per attempt, first addend then second, and draws the whole
// pair again while its sum exceeds maxSum. Every problem is left unanswered.
// Runs with the F1 trap disarmed, so it always finishes; the only way out is
// error 6 when a sum does not fit in single precision.
void generateProblems(DrillState& state, Console& console);

// maxSum x r rounded down to a whole number, then stored in single precision.
// The product is formed exactly: rounding it to single precision first would
// turn 10 x (1 - 2^-31) into 10, an addend as large as maxSum.
float addendFor(float maxSum, double r);

}  // namespace tallywick
