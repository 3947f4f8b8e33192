/*
 * Folds one kept answer at a time into running totals and a summary per fact. The sheet's index is
 * settled first, because the fact's summary records it as the sheet last asked, right or wrong.
 * Addends are looked up in order, so 2 + 3 and 3 + 2 are separate keys.
 */
#include "history/fact_summary.hpp"

#include <algorithm>

namespace tallywick {

namespace {

// The sheet's index: one already met among the latest, or the next.
int sheetIndexOf(ChildTotals& totals, const KeptAnswer& answer) {
  auto& recent = totals.recentSheets;
  const auto found = std::find_if(recent.begin(), recent.end(), [&](const RecentSheet& sheet) {
    return sheet.sheet == answer.sheet.sheet && sheet.started == answer.sheet.started;
  });
  if (found != recent.end()) return found->index;
  const float largestSum = answer.sheet.largestSum;
  totals.largestSum = totals.sheets == 0 ? largestSum : std::max(totals.largestSum, largestSum);
  recent.push_back({answer.sheet.started, answer.sheet.sheet, totals.sheets});
  // The oldest entry goes first; an answer for a sheet already dropped would be counted as a new
  // sheet.
  if (recent.size() > kRecentSheetsKept) recent.erase(recent.begin());
  return totals.sheets++;
}

void keepTypingSample(ChildTotals& totals, const KeptAnswer& answer) {
  std::vector<double>& fastest = totals.fastestRight[answer.typed.size()];
  // Inserting at the upper bound keeps the times ascending, so the one dropped when the sample is
  // full is the slowest.
  fastest.insert(std::upper_bound(fastest.begin(), fastest.end(), answer.seconds), answer.seconds);
  if (fastest.size() > kTypingSampleKept) fastest.pop_back();
}

void addToFact(FactSummary& fact, int sheet, const KeptAnswer& answer) {
  ++fact.asked;
  fact.lastAskedSheet = sheet;
  if (!answer.right) {
    ++fact.wrong;
    // Only the run is reset: right, right, wrong, right leaves three right, one wrong and a run of
    // one.
    fact.rightInARow = 0;
    fact.lastWrongSheet = sheet;
    return;
  }
  ++fact.right;
  ++fact.rightInARow;
  fact.lastRightSheet = sheet;
  fact.latestRight.push_back({answer.seconds, answer.typed.size()});
  if (fact.latestRight.size() > kLatestRightKept) fact.latestRight.erase(fact.latestRight.begin());
}

}  // namespace

void addKeptAnswer(FactSummaries& summaries, const KeptAnswer& answer) {
  const int sheet = sheetIndexOf(summaries.totals, answer);
  if (answer.right) keepTypingSample(summaries.totals, answer);
  FactSummary& fact = summaries.facts[{answer.first, answer.second}];
  fact.first = answer.first;
  fact.second = answer.second;
  addToFact(fact, sheet, answer);
}

}  // namespace tallywick
