#include "console/system_clock.hpp"

#include <cmath>
#include <ctime>

namespace tallywick {

namespace {

// Local time since midnight in PIT clocks, whole and fraction. Local, because
// a parent reads the drill's midnight off the kitchen clock, not UTC.
double pitClocksSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const std::int64_t seconds = std::int64_t{local.tm_hour} * 3600 + local.tm_min * 60 + local.tm_sec;
  return static_cast<double>(seconds * kPitHz) + static_cast<double>(now.tv_nsec) * 1e-9 * static_cast<double>(kPitHz);
}

// A wake-up this much after the tick boundary cannot land just before it.
constexpr Nanos kWakeMargin = std::chrono::microseconds(200);

}  // namespace

std::int64_t SystemClock::ticksSinceMidnight() {
  const auto ticks = static_cast<std::int64_t>(pitClocksSinceMidnight() / static_cast<double>(kPitClocksPerTick));
  return ticks % kTicksPerDay;
}

Nanos SystemClock::untilNextTick() {
  const double pit = pitClocksSinceMidnight();
  const double nextBoundary = (std::floor(pit / kPitClocksPerTick) + 1) * kPitClocksPerTick;
  const double seconds = (nextBoundary - pit) / static_cast<double>(kPitHz);
  return Nanos{static_cast<std::int64_t>(std::ceil(seconds * 1e9))} + kWakeMargin;
}

Nanos SystemClock::steadyNow() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

}  // namespace tallywick
