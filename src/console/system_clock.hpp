// The real machine's time. The time of day is the local wall time read once at
// start and carried on from there by the monotonic clock, as a PC's tick count
// is: a change of the wall clock (summer time, a correction) moves no sheet's
// clock, and midnight still comes at midnight.
#pragma once

#include <functional>

#include "console/ports.hpp"

namespace tallywick {

// The machine's monotonic clock: for pacing the sound, the waits and the key
// decoder's delays. Every front end takes it from here.
Nanos steadyClockNow();

// Local wall time since midnight, now.
Nanos localTimeOfDayNow();

class SystemClock final : public TimeSource {
 public:
  SystemClock() : SystemClock(localTimeOfDayNow, steadyClockNow) {}
  // Where the two readings come from; `localTimeOfDay` is read once, here.
  SystemClock(const std::function<Nanos()>& localTimeOfDay, std::function<Nanos()> steady);

  std::int64_t ticksSinceMidnight() override;
  Nanos untilNextTick() override;
  Nanos steadyNow() override { return steady_(); }

 private:
  Nanos sinceMidnight();

  std::function<Nanos()> steady_;
  Nanos steadyAtStart_;
  Nanos timeOfDayAtStart_;
};

}  // namespace tallywick
