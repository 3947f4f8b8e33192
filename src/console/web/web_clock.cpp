#include "console/web/web_clock.hpp"

#include <emscripten.h>

#include "console/web/local_ticks.hpp"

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
