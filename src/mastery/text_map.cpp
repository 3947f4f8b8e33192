#include "mastery/text_map.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "mastery/mastery_map.hpp"

namespace tallywick::mastery {

namespace {

// The row labels ("first 12  ") take ten columns; the grid at most 21 more.
constexpr std::string_view kRowIndent = "          ";

// Each state's sign, name and rule, from the least known up as the map is
// read, and what the thinking time is; each line within 80 columns.
std::string legend(double limitSeconds) {
  std::size_t widest = 0;
  for (const FactState state : kStatesBestFirst)
    widest = std::max(widest, std::string_view(stateName(state)).size());
  std::string text = "Facts:\n";
  for (auto state = kStatesBestFirst.rbegin(); state != kStatesBestFirst.rend(); ++state) {
    const std::string name = stateName(*state);
    text += std::string("  ") + stateSign(*state) + ' ' + name + std::string(widest - name.size() + 2, ' ') +
            stateRule(*state) + '\n';
  }
  return text + "  " + thinkingTimeRule(limitSeconds) + ".\n";
}

// The second addends across, as two rows of digits: tens, then units.
std::string columnHeads(int columns) {
  std::string tens(kRowIndent);
  std::string units(kRowIndent);
  for (int column = 0; column < columns; ++column) {
    tens += column >= 10 && column % 10 == 0 ? static_cast<char>('0' + column / 10) : ' ';
    units += static_cast<char>('0' + column % 10);
  }
  while (!tens.empty() && tens.back() == ' ')
    tens.pop_back();
  std::string heads = std::string(kRowIndent) + "second addend across\n";
  if (!tens.empty()) heads += tens + '\n';
  return heads + units + '\n';
}

std::string bandLine(const SumBand& band) {
  std::string line = "sums " + wholeText(band.lowestSum) + " to " + wholeText(band.highestSum) + ":";
  const char* separator = " ";
  for (const FactState state : kStatesBestFirst) {
    line += separator + wholeText(band.factsByState[static_cast<int>(state)]) + ' ' + stateName(state);
    separator = ", ";
  }
  return line + '\n';
}

}  // namespace

std::string masteryTextMap(const Mastery& mastery) {
  const MasteryMap map = masteryMapOf(mastery);
  if (map.cells.empty()) return {};
  const int columns = static_cast<int>(map.largestAddend) + 1;
  std::string text = legend(mastery.limitSeconds) + columnHeads(columns);
  std::size_t cell = 0;
  for (int first = 0; first < columns && cell < map.cells.size(); ++first) {
    std::string row = first == 0 ? "first " : "      ";
    const std::string number = std::to_string(first);
    row += std::string(2 - std::min<std::size_t>(2, number.size()), ' ') + number + "  ";
    while (cell < map.cells.size() && map.cells[cell].fact.first == static_cast<float>(first))
      row += stateSign(map.cells[cell++].state);
    text += row + '\n';
  }
  for (const SumBand& band : map.bands)
    text += bandLine(band);
  return text;
}

}  // namespace tallywick::mastery
