// The time of day from the browser's local milliseconds: whole ticks of
// 65536/1193180 s (about 54.925 ms), 1,573,040 of them a day.
#include "console/web/local_ticks.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tallywick {
namespace {

constexpr double kTickMs = 65536.0 * 1000.0 / 1193180.0;

TEST(LocalTicks, WholeTicksSinceMidnight) {
  struct Case {
    const char* what;
    double milliseconds;
    std::int64_t ticks;
  };
  const std::vector<Case> cases = {
      {"midnight", 0, 0},
      {"just before the first tick ends", 54.9, 0},
      {"just after it", 55.0, 1},
      {"one second", 1000, 18},
      {"ten o'clock", 36'000'000, 655'433},
      {"ten milliseconds before midnight", 86'399'990, 1'573'039},
      {"a leap second's or a clock's step past midnight", 86'400'000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ticksAtLocalMilliseconds(c.milliseconds), c.ticks) << c.what;
  }
}

TEST(LocalTicks, WaitLandsJustPastTheNextTick) {
  for (const double ms : {0.0, 10.0, kTickMs - 0.001, 1000.0, 36'000'000.5, 86'399'950.0}) {
    const Nanos wait = untilNextTickAt(ms);
    const double waitMs = static_cast<double>(wait.count()) / 1e6;
    const std::int64_t now = ticksAtLocalMilliseconds(ms);
    EXPECT_EQ(ticksAtLocalMilliseconds(ms + waitMs), (now + 1) % kTicksPerDay) << "from " << ms << " ms";
    // Also as the browser tells it, in whole milliseconds.
    EXPECT_EQ(ticksAtLocalMilliseconds(std::floor(ms + waitMs)), (now + 1) % kTicksPerDay) << "from " << ms << " ms";
    // No more than the browser's whole millisecond past the boundary.
    EXPECT_EQ(ticksAtLocalMilliseconds(ms + waitMs - 1.001), now) << "from " << ms << " ms";
    EXPECT_LE(waitMs, kTickMs + 1.001) << "from " << ms << " ms";
  }
}

}  // namespace
}  // namespace tallywick
