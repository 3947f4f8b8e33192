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
inline constexpr float kInitialBestTime = 9999999;
inline constexpr float kUnansweredValue = -1234435;

struct Problem {
  float first = 0;
  float second = 0;
  float sum = 0;
  float entered = 0;
  float answerRow = 0;
  float answerColumn = 0;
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

struct DrillState {
  float maxSum = 0;
  float bestScore = 0;
  float bestTime = 0;
  float score = 0;
  std::int16_t elapsedSeconds = 0;
  float startTime = 0;
  float clockStopped = 0;
  float currentProblem = 0;
  std::string answerText;
  std::string lastKey;
  float keyValue = 0;
  ProblemSheet sheet;
  CellGrid cells;
  std::string highlightTop;
  std::string highlightBottom;
  std::string blank17;
  std::string blank19;
  std::string blank50;
};

}  // namespace tallywick
