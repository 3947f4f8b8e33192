// The twelve random problems of a sheet, each within the largest allowed sum.
#pragma once

#include <cmath>
#include <vector>

#include "console/console.hpp"
#include "console/random_numbers.hpp"
#include "state/drill_state.hpp"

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

// The sheet itself, from any source of the drill's random numbers, so that a
// printed sheet is made by the same steps as the drilled one. Returns false at
// the first sum beyond single precision, the sheet made up to that problem.
template <typename NextRandom>
bool drawProblems(ProblemSheet& sheet, float maxSum, NextRandom&& nextRandom) {
  for (int i = 1; i <= kProblemsPerSheet; ++i) {
    Problem& problem = sheet[i];
    do {
      problem.first = addendFor(maxSum, nextRandom());
      problem.second = addendFor(maxSum, nextRandom());
      problem.sum = problem.first + problem.second;
      if (std::isinf(problem.sum)) return false;
    } while (maxSum < problem.sum);
    problem.entered = kUnansweredValue;
  }
  return true;
}

// The first `count` sheets the drill shows when seeded with `seed` and kept at
// the largest sum `maxSum`: the generator seeded once and never again, so
// each sheet goes on from the one before. Throws std::overflow_error where the
// drill would stop with error 6.
std::vector<ProblemSheet> drillSheets(double seed, float maxSum, int count);

}  // namespace tallywick
