// How long the Console sleeps when the drill waits for a key: until the tick
// at which what it shows can next change, and no longer than input allows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::TestMachine;

constexpr double kTick = 65536.0 / 1193180.0;

// The time of day a fresh machine shows at `sinceStart`, read on its own clock.
double timeOfDayAt(Nanos timeOfDayAtStart, Nanos sinceStart) {
  TestMachine probe(timeOfDayAtStart);
  probe.clock().advanceTo(sinceStart);
  return probe.console().timeOfDay();
}

// The time of day `ticks` ticks after `now`, as the clock reads it then.
double ticksOn(double now, std::int64_t ticks) {
  const std::int64_t tick = std::llround(now / kTick) + ticks;
  return static_cast<double>(tick * 65536) / 1193180.0;
}

struct WakeCase {
  const char* what;
  Nanos start;  // time of day at start
  // The wake-up time, from the time of day read at start.
  double (*wakeAt)(double now);
};

// A time of day read after midnight, counted on from the day before when the
// wake-up time is.
double onFrom(double timeOfDay, double wanted) {
  return wanted >= 86400 && timeOfDay < 43200 ? timeOfDay + 86400 : timeOfDay;
}

TEST(Wake, OneWaitEndsAtTheTickThatReachesIt) {
  const WakeCase cases[] = {
      {"a second ahead", 10h, [](double now) { return now + 1; }},
      {"exactly the time of a tick", 10h, [](double now) { return now + 5 * kTick; }},
      // A time the clock itself reads, which times 1193180/65536 is a hair
      // above its whole tick.
      {"a tick's own reading", 10h, [](double now) { return ticksOn(now, 17); }},
      {"a hair after the time of a tick", 10h, [](double now) { return now + 5 * kTick + 1e-7; }},
      {"half a minute ahead", 10h, [](double now) { return now + 30; }},
      {"past midnight", 24h - 300ms, [](double now) { return now + 0.5; }},
      // Counted on past midnight, as a clock started the day before counts.
      {"a tick's own reading past midnight", 24h - 300ms, [](double) { return 86400 + ticksOn(0, 9); }},
      {"at midnight", 24h - 300ms, [](double) { return 86400.0; }},
  };
  for (const WakeCase& c : cases) {
    TestMachine machine(c.start);
    machine.at(10min).type("x");
    double wanted = 0;
    bool pending = true;
    machine.run([&](Console& console) {
      wanted = c.wakeAt(console.timeOfDay());
      console.wakeAt(wanted);
      pending = console.keyPending();
    });
    EXPECT_FALSE(pending) << c.what;
    EXPECT_EQ(machine.frontEnd().waitCount(), 1) << c.what;
    // Woken at the first nanosecond of the first tick at or after the time.
    const Nanos woken = machine.clock().now();
    EXPECT_GE(onFrom(machine.console().timeOfDay(), wanted), wanted) << c.what << ": woken early";
    EXPECT_LT(onFrom(timeOfDayAt(c.start, woken - 1ns), wanted), wanted) << c.what << ": woken a tick late";
  }
}

TEST(Wake, InputBeforeTheTimeEndsTheWait) {
  const std::pair<const char*, void (*)(TestMachine&)> inputs[] = {
      {"a key", [](TestMachine& m) { m.type("7"); }},
      {"an F1 press", [](TestMachine& m) { m.pressF1(); }},
      {"the break", [](TestMachine& m) { m.pressBreak(); }},
  };
  for (const auto& [what, input] : inputs) {
    TestMachine machine;
    machine.at(300ms);
    input(machine);
    machine.at(10min).type("x");
    machine.run([](Console& console) {
      console.wakeAt(console.timeOfDay() + 1);
      console.keyPending();
    });
    EXPECT_EQ(machine.frontEnd().waitCount(), 1) << what;
    EXPECT_EQ(machine.clock().now(), 300ms) << what;
  }
}

TEST(Wake, ANoteDueEndsTheWaitEarly) {
  TestMachine machine;
  machine.at(10min).type("x");
  machine.run([](Console& console) {
    console.playMusic("MBT225O3FG");
    console.wakeAt(console.timeOfDay() + 1);
    console.keyPending();
  });
  EXPECT_EQ(machine.frontEnd().waitCount(), 1);
  EXPECT_EQ(machine.clock().now(), playerTicksToNanos(155)) << "the second note starts";
}

TEST(Wake, AWakeTimeHoldsForOneWaitOnly) {
  TestMachine machine;
  machine.at(10min).type("x");
  Nanos firstWoken{0};
  machine.run([&](Console& console) {
    console.wakeAt(console.timeOfDay() + 1);
    console.keyPending();
    firstWoken = machine.clock().now();
    console.keyPending();
  });
  EXPECT_EQ(machine.frontEnd().waitCount(), 2);
  EXPECT_GE(firstWoken, 1s - 60ms);
  EXPECT_LE(machine.clock().now() - firstWoken, 55ms) << "the second wait lasts one tick";
}

// The caller named the time for a wait that a key waiting made needless; the
// next wait, for the next thing shown, must not keep it.
TEST(Wake, AKeyWaitingDropsTheWakeUpTime) {
  TestMachine machine;
  machine.type("7").at(10min).type("x");
  machine.run([](Console& console) {
    console.wakeAt(console.timeOfDay() + 30);
    EXPECT_TRUE(console.keyPending());
    EXPECT_EQ(console.readKey(), "7");
    console.keyPending();  // the loop has seen this tick
    console.keyPending();
  });
  EXPECT_EQ(machine.frontEnd().waitCount(), 1);
  EXPECT_LT(machine.clock().now(), 60ms) << "to the next tick, not to the old wake-up time";
}

TEST(Wake, ATimeThatHasComeWaitsPerTick) {
  for (const double back : {0.0, 0.5, 3600.0}) {
    TestMachine machine;
    machine.at(10min).type("x");
    machine.run([back](Console& console) {
      console.keyPending();  // the loop has seen this tick
      console.wakeAt(console.timeOfDay() - back);
      console.keyPending();
    });
    EXPECT_EQ(machine.frontEnd().waitCount(), 1) << back;
    EXPECT_LT(machine.clock().now(), 60ms) << back << ": to the next tick, as without a wake-up time";
  }
}

TEST(Wake, OnInputOnlyNoTimeEndsTheWait) {
  TestMachine machine;
  machine.at(5min).type("x");
  bool pending = false;
  machine.run([&](Console& console) {
    console.wakeAt(kWakeOnInputOnly);
    pending = console.keyPending();
  });
  EXPECT_TRUE(pending);
  EXPECT_EQ(machine.frontEnd().waitCount(), 1);
  EXPECT_EQ(machine.clock().now(), 5min);
}

// The drill's loop, naming the next whole second each time: one wait a second.
TEST(Wake, NamingEachSecondWaitsOnceASecond) {
  TestMachine machine;
  machine.at(10s + 500ms).type("x");
  int shownChanges = 0;
  machine.run([&](Console& console) {
    const double start = console.timeOfDay();
    double shown = -1;
    for (;;) {
      const double seconds = std::floor(console.timeOfDay() - start);
      if (seconds != shown) ++shownChanges;
      shown = seconds;
      console.wakeAt(start + seconds + 1);
      if (console.keyPending()) break;
    }
  });
  EXPECT_EQ(shownChanges, 11);
  EXPECT_EQ(machine.frontEnd().waitCount(), 11) << "ten whole seconds, then the key";
}

TEST(Wake, WaitKeySleepsUntilInput) {
  TestMachine machine;
  machine.at(5min).type("x");
  machine.run([](Console& console) { console.waitKey(); });
  EXPECT_EQ(machine.frontEnd().waitCount(), 1);
}

TEST(Wake, WaitKeyWakesForTheNotesDue) {
  TestMachine machine;
  machine.at(5min).type("x");
  machine.run([](Console& console) {
    console.playMusic("MBT225O3FGGA");
    console.waitKey();
  });
  EXPECT_EQ(machine.frontEnd().waitCount(), 5) << "at the start of three notes, the end of the last, the key";
}

}  // namespace
}  // namespace tallywick
