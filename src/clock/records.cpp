#include "clock/records.hpp"

#include <algorithm>
#include <string>

#include "sheet/sheet_geometry.hpp"

namespace tallywick {

namespace {

constexpr int kPromptColumn = 3;
constexpr int kBlankedWidth = 50;

const std::string kBackspace = "\b";
const std::string kLeftArrow{'\0', 'K'};
const std::string kEscape = "\x1b";
const std::string kEnter = "\r";

bool isPrintable(const std::string& key) {
  if (key.size() != 1) return false;
  const auto code = static_cast<unsigned char>(key[0]);
  return code >= 32 && code <= 126;
}

// Steps the print position back over the last typed character and blanks it.
void eraseLastTyped(Console& console, std::string& line) {
  line.pop_back();
  auto back = [&console] {
    const Position at = console.printPosition();
    if (at.column > 1) {
      console.locate(at.row, at.column - 1);
    } else {
      console.locate(at.row - 1, kScreenColumns);
    }
  };
  back();
  console.printText(" ");
  back();
}

}  // namespace

void updateRecords(DrillState& state, Console& console) {
  stopPoint(console);
  if (state.bestScore < state.score) state.bestScore = state.score;
  stopPoint(console);
  if (static_cast<float>(state.elapsedSeconds) < state.bestTime) state.bestTime = state.elapsedSeconds;
  stopPoint(console);
  console.setColour(kRecordsColour);
  stopPoint(console);
  console.locate(kRecordsRow, 1);
  stopPoint(console);
  console.printText("BEST SCORE WAS ");
  stopPoint(console);
  console.printNumber(state.bestScore);
  stopPoint(console);
  console.printText("   BEST TIME WAS ");
  stopPoint(console);
  console.printNumber(state.bestTime);
  stopPoint(console);
  console.setColour(kTextColour);
}

float maxSumFromTyped(double typed) {
  return static_cast<float>(std::clamp(typed, kLowestMaxSum, kHighestMaxSum));
}

void askMaxSum(DrillState& state, Console& console) {
  stopPoint(console);
  console.locate(kRecordsRow, kPromptColumn);
  stopPoint(console);
  // One step: the four quarters blank the row together.
  for (int quarter = 0; quarter < 4; ++quarter)
    console.printText(state.blank19);
  stopPoint(console);
  console.locate(kRecordsRow, kPromptColumn);
  stopPoint(console);
  state.maxSum = maxSumFromTyped(readNumberLine(console, kMaxSumPrompt));
  stopPoint(console);
  console.locate(kRecordsRow, 1);
  stopPoint(console);
  state.blank50 = spaceText(kBlankedWidth);
  stopPoint(console);
  console.printText(state.blank50);
}

// One Console operation as far as the stop-clock key is concerned: it holds
// the cursor, which must be hidden again however the line ends.
double readNumberLine(Console& console, std::string_view prompt) {
  console.printText(prompt);
  const bool cursorWasVisible = console.setCursorVisible(true);
  // A character in the last column would move the print position to the next
  // row, which from row 25 scrolls the sheet.
  const int capacity = std::min(kLineCapacity, kScreenColumns - console.printPosition().column);
  std::string line;
  for (;;) {
    const std::string key = console.waitKey();
    if (key == kEnter) break;
    if (isPrintable(key)) {
      if (static_cast<int>(line.size()) < capacity) {
        line += key;
        console.printText(key);
      }
    } else if (key == kBackspace || key == kLeftArrow) {
      if (!line.empty()) eraseLastTyped(console, line);
    } else if (key == kEscape) {
      while (!line.empty())
        eraseLastTyped(console, line);
    }
  }
  console.setCursorVisible(cursorWasVisible);
  return textValue(line);
}

}  // namespace tallywick
