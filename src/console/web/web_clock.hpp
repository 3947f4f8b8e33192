// The browser's two readings for the drill's clock: its local wall time, read
// once at start, and performance.now(), which carries it on (a summer-time
// change on the wall clock then moves no sheet's clock, as on the PC).
#pragma once

#include "console/ports.hpp"

namespace tallywick {

// Local wall time since midnight, now, to the browser's millisecond.
Nanos browserTimeOfDay();
// performance.now(): monotonic, from the page's start.
Nanos browserSteadyNow();

}  // namespace tallywick
