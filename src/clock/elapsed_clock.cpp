#include "clock/elapsed_clock.hpp"

#include <algorithm>

#include "sheet/grid_frame.hpp"

namespace tallywick {

std::int16_t elapsedWholeSeconds(float startTime, float now) {
  // Both are below one day in single precision, so the difference is exact in
  // double precision; the only rounding is the one to whole seconds.
  double difference = static_cast<double>(now) - static_cast<double>(startTime);
  if (difference < 0) difference += kSecondsPerDay;
  const double whole = std::min(roundHalfEven(difference), static_cast<double>(kLongestShownSeconds));
  return static_cast<std::int16_t>(whole);
}

void startClock(DrillState& state, Console& console) {
  stopPoint(console);
  state.startTime = static_cast<float>(console.timeOfDay());
}

void showElapsedTime(DrillState& state, Console& console) {
  stopPoint(console);
  const auto now = static_cast<float>(console.timeOfDay());
  stopPoint(console);
  console.locate(kClockField.row, kClockField.column);
  stopPoint(console);
  // The time of day forgets whole days, so a sheet left for longer than one
  // would start again from small numbers: once at its limit, the clock stays.
  if (state.elapsedSeconds != kLongestShownSeconds) state.elapsedSeconds = elapsedWholeSeconds(state.startTime, now);
  stopPoint(console);
  console.printNumber(state.elapsedSeconds);
}

}  // namespace tallywick
