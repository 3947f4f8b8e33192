/*
 * Lays the facts out in two parts split at a sum of 20: a grid with one record per fact, and above
 * it bands that hold only counts by state. Both parts are built for the same largest sum, which is
 * 10 until a sheet has been answered. The model is only read, and two small helpers turn a record
 * or a state into text.
 */
#include "mastery/mastery_map.hpp"

#include <algorithm>
#include <cmath>

namespace tallywick::mastery {

namespace {

// The drill's first largest sum, for a child who has not answered yet.
constexpr float kFirstLargestSum = 10;
// At most this many bands, however large the sums: a band grows instead.
constexpr double kMostBands = 10;
constexpr double kBandWidth = 10;

std::vector<SumBand> bandsAbove(const Mastery& mastery, float largestSum) {
  std::vector<SumBand> bands;
  const double highest = std::floor(static_cast<double>(largestSum));
  if (highest <= kMapLargestSum) return bands;
  double width = kBandWidth;
  // A largest sum of 120 still gives ten bands of 10; at 150 there would be 13, so the width
  // becomes 100 and the bands are 21 to 120 and 121 to 150.
  while ((highest - kMapLargestSum) / width > kMostBands)
    width *= 10;
  for (double low = kMapLargestSum + 1; low <= highest; low += width) {
    SumBand band;
    band.lowestSum = low;
    band.highestSum = std::min(highest, low + width - 1);
    // Every fact starts as not seen, and the loop below moves the asked ones to their state, so a
    // band's total stays its number of facts.
    band.factsByState[static_cast<int>(FactState::NotSeen)] =
        factCountWithSums(largestSum, band.lowestSum, band.highestSum);
    bands.push_back(band);
  }
  for (const auto& [fact, record] : mastery.facts) {
    const double sum = static_cast<double>(fact.first) + fact.second;
    if (sum <= kMapLargestSum || !factInRange(fact, largestSum)) continue;
    // With a width of 100, a sum of 121 gives (121 - 20 - 1) / 100 = 1, the second band.
    const auto index = static_cast<std::size_t>((sum - kMapLargestSum - 1) / width);
    if (index >= bands.size()) continue;
    bands[index].factsByState[static_cast<int>(record.state)] += 1;
    bands[index].factsByState[static_cast<int>(FactState::NotSeen)] -= 1;
  }
  return bands;
}

}  // namespace

MasteryMap masteryMapOf(const Mastery& mastery) {
  return masteryMapOf(mastery, mastery.sheets > 0 ? mastery.largestSum : kFirstLargestSum);
}

MasteryMap masteryMapOf(const Mastery& mastery, float largestSum) {
  MasteryMap map;
  map.largestSum = largestSum;
  const float gridSum = std::min(largestSum, kMapLargestSum);
  map.largestAddend = std::min(largestAddend(largestSum), kMapLargestSum);
  // Below 0 even 0 + 0 exceeds the grid's sum, so no cell is made.
  for (float first = 0; first <= map.largestAddend; ++first)
    for (float second = 0; second <= map.largestAddend && first + second <= gridSum; ++second)
      map.cells.push_back(mastery.recordOf({first, second}));
  map.bands = bandsAbove(mastery, largestSum);
  return map;
}

std::string cellText(const FactRecord& record) {
  std::string text =
      wholeText(record.fact.first) + " + " + wholeText(record.fact.second) + ": " + stateName(record.state);
  if (record.asked == 0) return text;
  text += ", " + std::to_string(record.asked) + (record.asked == 1 ? " answer, " : " answers, ");
  return text + std::to_string(record.right) + " right";
}

char stateSign(FactState state) {
  switch (state) {
    case FactState::NotSeen:
      return '.';
    case FactState::Missed:
      return 'x';
    case FactState::Slow:
      return 's';
    case FactState::RightOnce:
      return 'o';
    case FactState::Known:
      return '#';
  }
  // Reached only by a value outside the enum.
  return '?';
}

}  // namespace tallywick::mastery
