// The clock of a sheet: whole seconds since answering began, shown in the
// header. It has no timer of its own; it moves only when someone asks.
#pragma once

#include <cstdint>
#include <optional>

#include "console/clock_ticks.hpp"
#include "console/console.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

// The elapsed seconds are a 16-bit count; a sheet left longer shows this.
inline constexpr std::int16_t kLongestShownSeconds = 32767;

// Whole seconds from `startTime` to `now`, both single-precision times of day.
// A reading earlier than the start lies in the next day.
std::int16_t elapsedWholeSeconds(float startTime, float now);

// The time of day (as Console::timeOfDay counts it, past kSecondsPerDay for
// the next day) of the first clock tick after the one that read `timeOfDay`
// at which the clock would show other seconds than `shown`; nothing once the
// clock stands at its limit for good.
std::optional<double> whenShownSecondsChange(float startTime, double timeOfDay, std::int16_t shown);

void startClock(DrillState& state, Console& console);

// Shows the seconds so far, and lets the Console's next wait sleep until they
// would change.
void showElapsedTime(DrillState& state, Console& console);

}  // namespace tallywick
