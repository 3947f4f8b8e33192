// The arithmetic of the time-of-day clock, written once for every clock: the
// real one, the browser's and the test machine's. A tick is 65536 PIT clocks;
// ticks count from local midnight and start again from 0 there.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "console/ports.hpp"

namespace tallywick {

inline constexpr Nanos kDayLength = std::chrono::hours(24);
inline constexpr double kSecondsPerDay = 86400;

namespace clock_ticks_detail {
// A tick number times 65536 * 10^9 does not fit 64 bits.
__extension__ using Wide = __int128;
inline constexpr Wide kNanosPerSecond = 1'000'000'000;
inline constexpr Wide kNanosPerTickTimesPitHz = kPitClocksPerTick * kNanosPerSecond;
}  // namespace clock_ticks_detail

// The tick count at `sinceMidnight` (0 to under a day).
constexpr std::int64_t ticksAt(Nanos sinceMidnight) {
  using namespace clock_ticks_detail;
  return static_cast<std::int64_t>(Wide{sinceMidnight.count()} * kPitHz / kNanosPerTickTimesPitHz) % kTicksPerDay;
}

// The first whole nanosecond after midnight at which the count reaches `tick`.
constexpr Nanos tickStart(std::int64_t tick) {
  using namespace clock_ticks_detail;
  return Nanos{static_cast<std::int64_t>((Wide{tick} * kNanosPerTickTimesPitHz + kPitHz - 1) / kPitHz)};
}

// The same, for a tick counted on past midnight: tick kTicksPerDay is the
// first of the next day, which begins with the last tick's end, and tick
// kTicksPerDay + k is tick k of the next day.
constexpr Nanos tickStartOnward(std::int64_t tick) {
  return tick <= kTicksPerDay ? tickStart(tick) : kDayLength + tickStart(tick - kTicksPerDay);
}

// How long from `sinceMidnight` until the tick count next changes. The day
// holds no whole number of ticks: the count is 0 again from the last tick's
// end, shortly before midnight, and next changes at tick 1 of the new day.
constexpr Nanos untilNextTickAt(Nanos sinceMidnight) {
  using namespace clock_ticks_detail;
  const auto tick = static_cast<std::int64_t>(Wide{sinceMidnight.count()} * kPitHz / kNanosPerTickTimesPitHz);
  return tickStartOnward(tick + 1) - sinceMidnight;
}

// The ticks, with their fraction, that make `seconds` of the time of day.
constexpr double ticksOfTimeOfDay(double seconds) {
  return seconds * static_cast<double>(kPitHz) / static_cast<double>(kPitClocksPerTick);
}

// The time of day of a tick in seconds. Ticks times 65536 is exact in double
// precision, so the one division is the only rounding.
constexpr double tickTimeOfDay(std::int64_t tick) {
  return static_cast<double>(tick * kPitClocksPerTick) / static_cast<double>(kPitHz);
}

}  // namespace tallywick
