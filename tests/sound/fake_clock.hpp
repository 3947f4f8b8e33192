// A clock for the sound tests that moves only when a test moves it.
#pragma once

#include "console/ports.hpp"

namespace tallywick::testing {

class FakeClock final : public TimeSource {
 public:
  std::int64_t ticksSinceMidnight() override { return 0; }
  Nanos untilNextTick() override { return Nanos::max(); }
  Nanos steadyNow() override { return now_; }

  void set(Nanos when) { now_ = when; }

 private:
  Nanos now_{0};
};

}  // namespace tallywick::testing
