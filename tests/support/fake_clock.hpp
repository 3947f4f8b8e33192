// The tests' one clock: it moves only when a test (or the test machine's wait)
// moves it. The time of day runs from the moment given at start, with the
// real clock's arithmetic; steady time counts from 0.
#pragma once

#include "console/clock_ticks.hpp"
#include "console/ports.hpp"

namespace tallywick::testing {

class VirtualClock final : public TimeSource {
 public:
  explicit VirtualClock(Nanos timeOfDayAtStart = Nanos{0}) : timeOfDayAtStart_(timeOfDayAtStart) {}

  std::int64_t ticksSinceMidnight() override { return ticksAt(sinceMidnight()); }
  Nanos untilNextTick() override { return untilNextTickAt(sinceMidnight()); }
  Nanos steadyNow() override { return now_; }

  Nanos now() const { return now_; }
  // Time never runs back: an earlier moment leaves the clock where it is.
  void advanceTo(Nanos when) {
    if (when > now_) now_ = when;
  }

 private:
  // Kept in range whatever the steady time, even at its end.
  Nanos sinceMidnight() const { return (timeOfDayAtStart_ % kDayLength + now_ % kDayLength) % kDayLength; }

  Nanos timeOfDayAtStart_;
  Nanos now_{0};
};

}  // namespace tallywick::testing
