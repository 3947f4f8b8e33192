#include "console/system_clock.hpp"

#include <ctime>

#include "console/clock_ticks.hpp"

namespace tallywick {

namespace {

// A wake-up this much after the tick boundary cannot land just before it.
constexpr Nanos kWakeMargin = std::chrono::microseconds(200);

}  // namespace

Nanos steadyClockNow() {
  return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch());
}

// Local, because a parent reads the drill's midnight off the kitchen clock,
// not UTC.
Nanos localTimeOfDayNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tzset();
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const std::chrono::seconds seconds{std::int64_t{local.tm_hour} * 3600 + local.tm_min * 60 + local.tm_sec};
  // A leap second's 60 belongs to the day it ends.
  return std::min(seconds + Nanos{now.tv_nsec}, kDayLength - Nanos{1});
}

SystemClock::SystemClock(const std::function<Nanos()>& localTimeOfDay, std::function<Nanos()> steady)
    : steady_(std::move(steady)), steadyAtStart_(steady_()), timeOfDayAtStart_(localTimeOfDay()) {}

Nanos SystemClock::sinceMidnight() {
  return (timeOfDayAtStart_ + (steady_() - steadyAtStart_)) % kDayLength;
}

std::int64_t SystemClock::ticksSinceMidnight() {
  return ticksAt(sinceMidnight());
}

Nanos SystemClock::untilNextTick() {
  return untilNextTickAt(sinceMidnight()) + kWakeMargin;
}

}  // namespace tallywick
