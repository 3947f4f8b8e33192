#include "clock/elapsed_clock.hpp"

#include <algorithm>
#include <cmath>

#include "console/clock_ticks.hpp"
#include "sheet/sheet_geometry.hpp"

namespace tallywick {

std::int16_t elapsedWholeSeconds(float startTime, float now) {
  // Both are below one day in single precision, so the difference is exact in
  // double precision; the only rounding is the one to whole seconds.
  double difference = static_cast<double>(now) - static_cast<double>(startTime);
  if (difference < 0) difference += kSecondsPerDay;
  const double whole = std::min(roundHalfEven(difference), static_cast<double>(kLongestShownSeconds));
  return static_cast<std::int16_t>(whole);
}

std::optional<double> whenShownSecondsChange(float startTime, double timeOfDay, std::int16_t shown) {
  if (shown == kLongestShownSeconds) return std::nullopt;
  const auto tick = static_cast<std::int64_t>(std::llround(ticksOfTimeOfDay(timeOfDay)));
  // The shown seconds only grow, by one within twenty ticks, so the walk is
  // short; trying each tick as showElapsedTime would read it keeps the float
  // rounding of the reading, the ties and midnight exactly as they are shown.
  for (std::int64_t next = tick + 1; next <= tick + kTicksPerDay; ++next) {
    const std::int64_t ofDay = next % kTicksPerDay;
    if (elapsedWholeSeconds(startTime, static_cast<float>(tickTimeOfDay(ofDay))) != shown) {
      return next < kTicksPerDay ? tickTimeOfDay(next) : kSecondsPerDay + tickTimeOfDay(ofDay);
    }
  }
  return std::nullopt;
}

void startClock(DrillState& state, Console& console) {
  stopPoint(console);
  state.startTime = static_cast<float>(console.timeOfDay());
}

void showElapsedTime(DrillState& state, Console& console) {
  stopPoint(console);
  const double timeOfDay = console.timeOfDay();
  const auto now = static_cast<float>(timeOfDay);
  stopPoint(console);
  console.locate(kClockField.row, kClockField.column);
  stopPoint(console);
  // The time of day forgets whole days, so a sheet left for longer than one
  // would start again from small numbers: once at its limit, the clock stays.
  if (state.elapsedSeconds != kLongestShownSeconds) state.elapsedSeconds = elapsedWholeSeconds(state.startTime, now);
  stopPoint(console);
  console.printNumber(state.elapsedSeconds);
  // One step with the print: nothing it shows changes before then, so the
  // wait that follows need not wake at every tick.
  console.wakeAt(whenShownSecondsChange(state.startTime, timeOfDay, state.elapsedSeconds).value_or(kWakeOnInputOnly));
}

}  // namespace tallywick
