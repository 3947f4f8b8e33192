#include "drill/generate_problems.hpp"

#include <cmath>
#include <limits>

namespace tallywick {

// A 24-bit significand times a 31-bit fraction has at most 55 significant
// bits; the product is exact only where long double holds that many.
static_assert(std::numeric_limits<long double>::digits >= 55, "the addend product needs 55 significant bits");

float addendFor(float maxSum, double r) {
  const long double product = static_cast<long double>(maxSum) * static_cast<long double>(r);
  return static_cast<float>(std::floor(product));
}

void generateProblems(DrillState& state, Console& console) {
  for (int i = 1; i <= kProblemsPerSheet; ++i) {
    Problem& problem = state.sheet[i];
    do {
      problem.first = addendFor(state.maxSum, console.nextRandom());
      problem.second = addendFor(state.maxSum, console.nextRandom());
      problem.sum = problem.first + problem.second;
      if (std::isinf(problem.sum)) console.fatalError(kErrorOverflow, FaultSite::ProblemSum);
    } while (state.maxSum < problem.sum);
    problem.entered = kUnansweredValue;
  }
}

}  // namespace tallywick
