#include "program/drilled_worksheets.hpp"

#include <algorithm>
#include <vector>

#include "drill/generate_problems.hpp"

namespace tallywick {

paper::Document layOutDrilledWorksheets(const paper::WorksheetRequest& request) {
  paper::WorksheetRequest from = request;
  from.firstSheet = std::max(1, request.firstSheet);
  // The generator is seeded once per run, so sheet N can only be reached by
  // drawing the N - 1 before it.
  std::vector<ProblemSheet> sheets = drillSheets(from.seed, from.largestSum, from.firstSheet - 1 + from.sheets);
  sheets.erase(sheets.begin(), sheets.begin() + (from.firstSheet - 1));
  return paper::layOutWorksheets(from, sheets);
}

}  // namespace tallywick
