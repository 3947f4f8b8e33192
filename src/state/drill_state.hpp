// The one record the drill keeps from phase to phase. Plain data: every
// operation of the drill takes it by reference. Numbers are single precision
// on purpose: the drill's comparisons and printed digits depend on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tallywick {

inline constexpr int kProblemsPerSheet = 12;
inline constexpr float kSheetDoneIndex = 13;
inline constexpr float kDefaultMaxSum = 10;
// The largest sums whose problems still fit their boxes: a sum needs at most
// seven digits, and a negative setting allows sums down to twice its value.
// So also the bounds of every addend drawn, and of what a history can hold.
inline constexpr double kLowestMaxSum = -4999999;
inline constexpr double kHighestMaxSum = 9999999;
inline constexpr float kInitialBestTime = 9999999;
inline constexpr float kUnansweredValue = -1234435;

// One problem of the sheet. generateProblems writes the addends and the sum,
// layOutSheet where its answer goes, answerProblem what was typed.
struct Problem {
  float first = 0;         // the upper addend
  float second = 0;        // the lower addend
  float sum = 0;           // first + second, never above maxSum
  float entered = 0;       // the value of the answer typed so far
  float answerRow = 0;     // the row of the answer's echo
  float answerColumn = 0;  // the anchor column the echo ends beside
};

// Indexed 1 to 12, in the reading order of the boxes.
template <typename T>
struct OneBased {
  std::array<T, kProblemsPerSheet> items{};
  T& operator[](int k) { return items.at(static_cast<std::size_t>(k - 1)); }
  const T& operator[](int k) const { return items.at(static_cast<std::size_t>(k - 1)); }
};

using ProblemSheet = OneBased<Problem>;

struct CellGrid {
  OneBased<float> cellTop;
  OneBased<float> cellLeft;
};

// Who writes what: set-up (setUpDrill) gives the first values and the
// prepared texts; the rest is changed only where each line says.
struct DrillState {
  float maxSum = 0;                 // the largest sum a problem may have: set-up, then askMaxSum
  float bestScore = 0;              // the best score of the run: set-up, then updateRecords
  float bestTime = 0;               // the best time of a full sheet: set-up, then updateRecords
  float score = 0;                  // right answers on this sheet: answerProblem, reset by NewScreen
  std::int16_t elapsedSeconds = 0;  // the clock as last shown: showElapsedTime, reset by NewScreen
  float startTime = 0;              // the time of day the sheet's clock started: startClock
  float clockStopped = 0;           // 1 once F1 stopped this sheet's clock: onStopKey, cleared by NewScreen
  float currentProblem = 0;         // the problem answered (1 to 12, 13 when done): the controller and layOutSheet
  std::string answerText;           // the answer as typed, or the text of a mark: answerProblem and markWrong
  std::string lastKey;              // the key last read: answerProblem and the end of a sheet
  float keyValue = 0;               // textValue of lastKey: answerProblem
  ProblemSheet sheet;               // the twelve problems: generateProblems, layOutSheet, answerProblem
  CellGrid cells;                   // the top left of each box: set-up
  std::string highlightTop;         // the highlight frame's top row, prepared once: set-up
  std::string highlightBottom;      // its bottom row: set-up
  std::string blank17;              // spaces the width of a box's interior: set-up
  std::string blank19;              // a quarter of row 25 in spaces, to blank it for the prompt: set-up
  std::string blank50;              // spaces that blank the typed largest sum: askMaxSum
};

}  // namespace tallywick
