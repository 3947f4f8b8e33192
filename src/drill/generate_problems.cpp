#include "drill/generate_problems.hpp"

#include <limits>
#include <stdexcept>

namespace tallywick {

// A 24-bit significand times a 31-bit fraction has at most 55 significant
// bits; the product is exact only where long double holds that many.
static_assert(std::numeric_limits<long double>::digits >= 55, "the addend product needs 55 significant bits");

float addendFor(float maxSum, double r) {
  const long double product = static_cast<long double>(maxSum) * static_cast<long double>(r);
  return static_cast<float>(std::floor(product));
}

void generateProblems(DrillState& state, Console& console) {
  if (!drawProblems(state.sheet, state.maxSum, [&console] { return console.nextRandom(); }))
    console.fatalError(kErrorOverflow, FaultSite::ProblemSum);
}

std::vector<ProblemSheet> drillSheets(double seed, float maxSum, int count) {
  RandomNumbers random;
  seedRandomNumbers(random, seed);
  std::vector<ProblemSheet> sheets(static_cast<std::size_t>(count > 0 ? count : 0));
  for (ProblemSheet& sheet : sheets) {
    if (!drawProblems(sheet, maxSum, [&random] { return nextRandomNumber(random); }))
      throw std::overflow_error("a sum of the sheet is beyond single precision");
  }
  return sheets;
}

}  // namespace tallywick
