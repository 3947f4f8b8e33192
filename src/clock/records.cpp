/*
 * Keeps the run's records and the sum limit in the DrillState and shows them on one shared row of
 * the Console. Updating prints the bests there; asking blanks that row, reads a number and blanks
 * it again. Steps are separated by stopPoint calls, so their order is part of the behaviour.
 */
#include "clock/records.hpp"

#include <algorithm>
#include <string>

#include "sheet/sheet_geometry.hpp"

namespace tallywick {

namespace {

constexpr int kPromptColumn = 3;
constexpr int kBlankedWidth = 50;

}  // namespace

void updateRecords(DrillState& state, Console& console) {
  stopPoint(console);
  if (state.bestScore < state.score) state.bestScore = state.score;
  stopPoint(console);
  // A time equal to the best changes nothing.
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
  // Clamped before narrowing: 12000000 becomes 9999999, and both ends are whole numbers that
  // single precision holds exactly.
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
  state.maxSum = maxSumFromTyped(textValue(console.inputLine(kMaxSumPrompt)));
  stopPoint(console);
  console.locate(kRecordsRow, 1);
  stopPoint(console);
  // Blanks from column 1, so the prompt at column 3 is covered too.
  state.blank50 = spaceText(kBlankedWidth);
  stopPoint(console);
  console.printText(state.blank50);
}

}  // namespace tallywick
