/*
 * Turns milliseconds of local time into PIT clocks, and from these the day's tick count and the
 * wait for the next tick.
 */
#include "console/web/local_ticks.hpp"

#include <cmath>

namespace tallywick {

namespace {

// A wake-up this much after the tick boundary cannot land just before it.
constexpr Nanos kWakeMargin = std::chrono::milliseconds(1);

double pitClocksAt(double milliseconds) {
  return milliseconds * static_cast<double>(kPitHz) / 1000.0;
}

}  // namespace

std::int64_t ticksAtLocalMilliseconds(double milliseconds) {
  const auto ticks = static_cast<std::int64_t>(pitClocksAt(milliseconds) / static_cast<double>(kPitClocksPerTick));
  // A time late enough to reach kTicksPerDay wraps to 0.
  return ticks % kTicksPerDay;
}

Nanos untilNextTickAt(double milliseconds) {
  const double pit = pitClocksAt(milliseconds);
  // Exactly on a boundary this takes the following one: 2.0 and 2.25 ticks both lead to 3.
  const double nextBoundary = (std::floor(pit / kPitClocksPerTick) + 1) * kPitClocksPerTick;
  const double seconds = (nextBoundary - pit) / static_cast<double>(kPitHz);
  return Nanos{static_cast<std::int64_t>(std::ceil(seconds * 1e9))} + kWakeMargin;
}

}  // namespace tallywick
