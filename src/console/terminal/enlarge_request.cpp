/*
 * Builds the request from the sizes needed and found, then packs its words greedily into lines no
 * wider than the terminal.
 */
#include "console/terminal/enlarge_request.hpp"

#include <algorithm>

#include "console/ports.hpp"

namespace tallywick {

std::vector<std::string> wrapWords(std::string_view text, int width) {
  // A limit of 0 would leave no room for a piece, and the cutting loop would never end.
  const auto limit = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> lines;
  std::string line;
  auto endLine = [&] {
    lines.push_back(line);
    line.clear();
  };
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end;
    // Counts the joining space, so a line kept here has room for the word and only an empty one
    // reaches the cutting below.
    if (!line.empty() && line.size() + 1 + word.size() > limit) endLine();
    if (!line.empty()) line += ' ';
    // A word wider than the line fills whole lines with its pieces.
    while (line.size() + word.size() > limit) {
      // At width 4, "abcdefghij" gives "abcd" and "efgh", leaving "ij" for the next line.
      const std::size_t room = limit - line.size();
      line += word.substr(0, room);
      word.remove_prefix(room);
      endLine();
    }
    line += word;
  }
  // Empty or all-space text gives no lines.
  if (!line.empty()) endLine();
  return lines;
}

std::vector<std::string> enlargeRequestLines(int rows, int columns, bool displayThere) {
  std::string text = "Please make this terminal at least " + std::to_string(kScreenColumns) + " columns by " +
                     std::to_string(kScreenRows) + " rows (it is " + std::to_string(columns) + " by " +
                     std::to_string(rows) + "): enlarge its window, or make its font smaller.";
  if (displayThere) text += " Or run tallywick --window, which opens a window of its own and needs no terminal.";
  return wrapWords(text, columns);
}

}  // namespace tallywick
