// The real machine's clock, with its two readings made up: the wall clock,
// which may jump, and the monotonic clock, which does not.
#include "console/system_clock.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/scoped_environment.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;

constexpr double kTick = 65536.0 / 1193180.0;

double timeOfDay(SystemClock& clock) {
  return static_cast<double>(clock.ticksSinceMidnight()) * kTick;
}

// A wall clock that jumps by `jump` once `jumpsAt` of steady time has passed,
// as a summer-time change or a correction does.
struct MadeUpClocks {
  Nanos wallAtStart;
  Nanos jump;
  Nanos jumpsAt;
  Nanos steady{1000h};  // the monotonic clock counts from the machine's start
  Nanos steadyAtStart = steady;

  Nanos wall() const {
    const Nanos passed = steady - steadyAtStart;
    return (wallAtStart + passed + (passed >= jumpsAt ? jump : Nanos{0})) % 24h;
  }
};

struct JumpCase {
  const char* what;
  Nanos wallAtStart;
  Nanos jump;
  double shownAfterHalfAMinute;  // time of day, seconds
};

TEST(SystemClock, AWallClockChangeAddsNothing) {
  const JumpCase cases[] = {
      {"summer time ends during a sheet", 2h + 59min + 50s, -1h, 3 * 3600 + 20},
      {"summer time begins during a sheet", 1h + 59min + 50s, 1h, 2 * 3600 + 20},
      {"the wall clock is corrected", 10h, 5min, 10 * 3600 + 30},
      {"midnight", 23h + 59min + 50s, 0s, 20},
  };
  for (const JumpCase& c : cases) {
    MadeUpClocks clocks{c.wallAtStart, c.jump, 10s};
    SystemClock clock([&] { return clocks.wall(); }, [&] { return clocks.steady; });
    const double start = timeOfDay(clock);
    EXPECT_NEAR(start, std::chrono::duration<double>(c.wallAtStart).count(), kTick) << c.what;
    clocks.steady += 30s;
    EXPECT_NEAR(timeOfDay(clock), c.shownAfterHalfAMinute, kTick) << c.what;
    EXPECT_EQ(clock.steadyNow(), clocks.steady) << c.what;
  }
}

// Across midnight too, where the day's last tick is cut short and the count
// is 0 for a moment longer than a tick.
TEST(SystemClock, WaitsEndAtTheNextTick) {
  for (const Nanos start : {Nanos{10h}, Nanos{24h - 1s}}) {
    MadeUpClocks clocks{start, 0s, 0s};
    SystemClock clock([&] { return clocks.wall(); }, [&] { return clocks.steady; });
    for (int i = 0; i < 40; ++i) {
      const std::int64_t tick = clock.ticksSinceMidnight();
      const Nanos wait = clock.untilNextTick();
      clocks.steady += wait - 1ms;
      EXPECT_EQ(clock.ticksSinceMidnight(), tick) << "a wait ends no earlier than the tick, " << i;
      clocks.steady += 1ms;
      EXPECT_EQ(clock.ticksSinceMidnight(), (tick + 1) % 1573040) << "nor more than a margin later, " << i;
    }
  }
}

TEST(SystemClock, TheStartIsLocalTime) {
  Nanos utc{0}, oneHourEast{0};
  {
    const testing::ScopedEnvironment zone("TZ", "UTC0");
    utc = localTimeOfDayNow();
  }
  {
    const testing::ScopedEnvironment zone("TZ", "EAST-1");
    oneHourEast = localTimeOfDayNow();
  }
  const Nanos apart = (oneHourEast - utc + 24h) % 24h;
  EXPECT_GE(apart, 1h - 1s);
  EXPECT_LE(apart, 1h + 1s);
}

}  // namespace
}  // namespace tallywick
