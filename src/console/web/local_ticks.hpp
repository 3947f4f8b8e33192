// The time of day as the drill counts it, from a browser's local clock in
// milliseconds since midnight: whole ticks of 65536/1193180 s, and the wait
// until the next one. Pure, so that the ticks around midnight can be tested.
#pragma once

#include "console/ports.hpp"

namespace tallywick {

std::int64_t ticksAtLocalMilliseconds(double milliseconds);

// Lands just after the boundary, never before it, with the browser's clocks
// counting whole milliseconds.
Nanos untilNextTickAt(double milliseconds);

}  // namespace tallywick
