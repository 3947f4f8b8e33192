#include "program/drilled_worksheets.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "console/random_numbers.hpp"
#include "drill/generate_problems.hpp"

namespace tallywick {

namespace {

// Sheets `first` to `first` + `count` - 1 of a seed, as the drill shows them:
// the generator is seeded once per run, so sheet N is reached only by drawing
// the N - 1 before it, which are drawn and let go.
std::vector<ProblemSheet> drilledSheets(double seed, float largestSum, int first, int count) {
  RandomNumbers random;
  seedRandomNumbers(random, seed);
  std::vector<ProblemSheet> kept;
  kept.reserve(static_cast<std::size_t>(std::max(0, count)));
  ProblemSheet sheet;
  for (int number = 1; number < first + count; ++number) {
    if (!drawProblems(sheet, largestSum, [&random] { return nextRandomNumber(random); }))
      throw std::overflow_error("a sum of the sheet is beyond single precision");
    if (number >= first) kept.push_back(sheet);
  }
  return kept;
}

}  // namespace

paper::Document layOutDrilledWorksheets(const paper::WorksheetRequest& request) {
  paper::WorksheetRequest from = request;
  from.firstSheet = std::max(1, request.firstSheet);
  return paper::layOutWorksheets(from, drilledSheets(from.seed, from.largestSum, from.firstSheet, from.sheets));
}

}  // namespace tallywick
