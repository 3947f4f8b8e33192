// The browser's time: its local clock for the time of day, performance.now()
// for pacing.
#pragma once

#include "console/ports.hpp"

namespace tallywick {

class WebClock final : public TimeSource {
 public:
  std::int64_t ticksSinceMidnight() override;
  Nanos untilNextTick() override;
  Nanos steadyNow() override;
};

}  // namespace tallywick
