#include "console/web/web_clock.hpp"

#include <emscripten.h>

#include <cmath>

namespace tallywick {

namespace {

// Local, because a parent reads the drill's midnight off the kitchen clock.
// One Date gives all the fields, so they cannot straddle a second.
// clang-format off
EM_JS(double, localMillisecondsSinceMidnight, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 + now.getMilliseconds();
});
// clang-format on

// A wake-up this much after the tick boundary cannot land just before it,
// with the browser's clocks counting whole milliseconds.
constexpr Nanos kWakeMargin = std::chrono::milliseconds(1);

double pitClocksAt(double milliseconds) {
  return milliseconds * static_cast<double>(kPitHz) / 1000.0;
}

std::int64_t ticksAtLocalMilliseconds(double milliseconds) {
  const auto ticks = static_cast<std::int64_t>(pitClocksAt(milliseconds) / static_cast<double>(kPitClocksPerTick));
  return ticks % kTicksPerDay;
}

Nanos untilNextTickAt(double milliseconds) {
  const double pit = pitClocksAt(milliseconds);
  const double nextBoundary = (std::floor(pit / kPitClocksPerTick) + 1) * kPitClocksPerTick;
  const double seconds = (nextBoundary - pit) / static_cast<double>(kPitHz);
  return Nanos{static_cast<std::int64_t>(std::ceil(seconds * 1e9))} + kWakeMargin;
}

}  // namespace

std::int64_t WebClock::ticksSinceMidnight() {
  return ticksAtLocalMilliseconds(localMillisecondsSinceMidnight());
}

Nanos WebClock::untilNextTick() {
  return untilNextTickAt(localMillisecondsSinceMidnight());
}

Nanos WebClock::steadyNow() {
  return Nanos{static_cast<std::int64_t>(emscripten_get_now() * 1e6)};
}

}  // namespace tallywick
