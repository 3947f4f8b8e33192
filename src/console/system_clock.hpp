// The real machine's time: the wall clock for the time of day, the monotonic
// clock for pacing.
#pragma once

#include "console/ports.hpp"

namespace tallywick {

class SystemClock final : public TimeSource {
 public:
  std::int64_t ticksSinceMidnight() override;
  Nanos untilNextTick() override;
  Nanos steadyNow() override;
};

}  // namespace tallywick
