#include "console/web/web_clock.hpp"

#include <emscripten.h>

#include <chrono>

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

Nanos browserTimeOfDay() {
  return std::chrono::duration_cast<Nanos>(std::chrono::duration<double, std::milli>(localMillisecondsSinceMidnight()));
}

Nanos browserSteadyNow() {
  return std::chrono::duration_cast<Nanos>(std::chrono::duration<double, std::milli>(emscripten_get_now()));
}

}  // namespace tallywick
