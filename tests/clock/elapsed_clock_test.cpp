/*
 * Checks the sheet's elapsed clock at three levels: rounding two time-of-day readings to whole
 * seconds, forecasting the tick at which those seconds next change, and printing the field on row
 * 2. The first two are tables of cases. The printing tests share one path: startClock begins the
 * count, the virtual clock is moved by hand, and showElapsedTime prints and records the seconds.
 * Since startClock begins anew, a second measurement on the same machine and state does not
 * include the first.
 */
#include "clock/elapsed_clock.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "drill/controller.hpp"
#include "state/drill_state.hpp"
#include "support/stop_point_probe.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::TestMachine;

// Both readings are single-precision seconds since midnight, so now below start means that
// midnight has passed: 86399 to 1 is 2 s.
struct ElapsedCase {
  const char* what;
  float start;
  float now;
  int shown;
};

class ElapsedSeconds : public ::testing::TestWithParam<ElapsedCase> {};

// Rounds to nearest with ties to even, and stays within the mended limits.
TEST_P(ElapsedSeconds, TiesToEven) {
  const ElapsedCase& c = GetParam();
  EXPECT_EQ(elapsedWholeSeconds(c.start, c.now), c.shown) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ElapsedSeconds,
    ::testing::Values(ElapsedCase{"same reading", 100.0f, 100.0f, 0}, ElapsedCase{"0.49 s", 100.0f, 100.49f, 0},
                      ElapsedCase{"0.51 s", 100.0f, 100.51f, 1}, ElapsedCase{"exactly 0.5 s", 100.0f, 100.5f, 0},
                      ElapsedCase{"exactly 1.5 s", 100.0f, 101.5f, 2}, ElapsedCase{"exactly 2.5 s", 100.0f, 102.5f, 2},
                      ElapsedCase{"exactly 3.5 s", 100.0f, 103.5f, 4},
                      ElapsedCase{"a minute late in the day", 80000.0f, 80060.0f, 60},
                      ElapsedCase{"across midnight", 86399.0f, 1.0f, 2},
                      ElapsedCase{"across midnight, just", 86399.9375f, 0.0f, 0},
                      ElapsedCase{"started at noon, read just after midnight", 43200.0f, 10.0f, 32767},
                      ElapsedCase{"just below the limit", 0.0f, 32767.25f, 32767},
                      ElapsedCase{"the tie at the limit", 0.0f, 32767.5f, 32767},
                      ElapsedCase{"past the limit", 0.0f, 32768.5f, 32767},
                      ElapsedCase{"almost a day", 0.0f, 86399.0f, 32767}),
    [](const auto& param) { return std::to_string(param.index); });

// ---------------------------------------------------------------- when the shown seconds change

// A tick's time of day: ticks of 65536/1193180 s since midnight.
double tickTime(std::int64_t tick) {
  // The product needs 64 bits: late in the day it reaches about 1.03e11.
  return static_cast<double>(tick * 65536) / 1193180;
}
// By tickTime a whole day of ticks is about 86399.998 s, a little short, so the midnight cases
// write 86400 themselves.
constexpr std::int64_t kTicksADay = 1573040;
constexpr std::int64_t kTenOClock = 655433;  // the tick that begins at 10:00

// The expected time counts from the midnight before the reading, so a change on the next day is
// 86400 or more; nullopt means the seconds will not change again.
struct ChangeCase {
  const char* what;
  std::int64_t startTick;
  std::int64_t readTick;  // of the day it falls in
  std::int16_t shown;
  std::optional<double> expected;
};

// The ticks were found by hand from the single-precision readings: from
// 10:00, ticks 264 and 355 later read exactly 14.5 and 19.5 seconds on.
TEST(ClockChange, FirstTickWithOtherSeconds) {
  // Nine ticks are 0.494 s and ten are 0.549 s, so the first change comes ten ticks after the
  // start. A start 30 ticks before midnight passes 2.5 s after 46 ticks (2.527 s), which is tick
  // 16 of the new day.
  const ChangeCase cases[] = {
      ChangeCase{"half a second after the start", kTenOClock, kTenOClock, 0, tickTime(kTenOClock + 10)},
      ChangeCase{"14.5 stays 14: a tick later", kTenOClock, kTenOClock + 263, 14, tickTime(kTenOClock + 265)},
      ChangeCase{"read at 14.5 itself", kTenOClock, kTenOClock + 264, 14, tickTime(kTenOClock + 265)},
      ChangeCase{"19.5 is 20 at its own tick", kTenOClock, kTenOClock + 354, 19, tickTime(kTenOClock + 355)},
      ChangeCase{"on midnight's tick", kTicksADay - 28, kTicksADay - 18, 1, 86400},
      ChangeCase{"after midnight", kTicksADay - 30, kTicksADay - 2, 2, 86400 + tickTime(16)},
      ChangeCase{"read after midnight", kTicksADay - 30, 100, 7, tickTime(107)},
      ChangeCase{"the last change, to 32767", kTenOClock, kTenOClock + 596550, 32766, tickTime(kTenOClock + 596563)},
      ChangeCase{"32767 stays", kTenOClock, kTenOClock + 596563, 32767, std::nullopt},
      ChangeCase{"32767 after midnight stays", kTenOClock, 5000, 32767, std::nullopt},
  };
  for (const ChangeCase& c : cases) {
    // The start is narrowed because the ties exist only in single precision: 355 ticks are 19.4986
    // s in double, yet the two narrowed readings differ by exactly 19.5, which goes to 20.
    const auto start = static_cast<float>(tickTime(c.startTick));
    EXPECT_EQ(whenShownSecondsChange(start, tickTime(c.readTick), c.shown), c.expected) << c.what;
  }
}

// A sheet's start and one update a given time later, through the Console.
std::string clockFieldAfter(TestMachine& machine, DrillState& state, std::chrono::nanoseconds later) {
  machine.run([&](Console& console) {
    startClock(state, console);
    machine.clock().advanceTo(machine.clock().now() + later);
    showElapsedTime(state, console);
  });
  // Index 55 is column 56; six characters hold the sign position and the five digits of 32767.
  return machine.row(2).substr(55, 6);
}

// Prints the whole seconds with their sign position at column 56.
TEST(ShowElapsedTime, SignAtColumn56) {
  TestMachine machine;
  DrillState state;
  EXPECT_EQ(clockFieldAfter(machine, state, 300ms), " 0    ");
  EXPECT_EQ(state.elapsedSeconds, 0);
  // The sign position, the digit and a trailing space fill columns 56 to 58.
  EXPECT_EQ(machine.console().printPosition(), (Position{2, 59}));

  EXPECT_EQ(clockFieldAfter(machine, state, 125s), " 125  ");
  EXPECT_EQ(state.elapsedSeconds, 125);
}

// A shorter number leaves the tail of the longer one in place.
TEST(ShowElapsedTime, LeavesLongerTail) {
  TestMachine machine;
  DrillState state;
  clockFieldAfter(machine, state, 125s);
  // The new text covers columns 56 to 58, so the 5 of 125 survives in column 59; 12 is one digit
  // wider and wipes it.
  EXPECT_EQ(clockFieldAfter(machine, state, 7s), " 7 5  ");
  EXPECT_EQ(clockFieldAfter(machine, state, 12s), " 12   ");
}

TEST(ShowElapsedTime, PrintsInTheColourInForce) {
  TestMachine machine;
  DrillState state;
  machine.run([&](Console& console) {
    console.setColour(1, 0);
    startClock(state, console);
    showElapsedTime(state, console);
  });
  EXPECT_EQ(attributeForeground(machine.console().screen().at(2, 57).attribute), 1);
}

// Counts on into the next day at midnight.
TEST(ShowElapsedTime, CountsOnAtMidnight) {
  TestMachine machine(23h + 59min + 50s);
  DrillState state;
  EXPECT_EQ(clockFieldAfter(machine, state, 20s), " 20   ");
  EXPECT_EQ(state.elapsedSeconds, 20);
}

// Stays at 32767 for a sheet left all night.
TEST(ShowElapsedTime, StaysAt32767) {
  TestMachine machine(8h, 24h);
  DrillState state;
  // This is exactly 32767 s, so the limit is reached by counting; the 15 h after the next start
  // are 54000 s and must be cut down to it.
  EXPECT_EQ(clockFieldAfter(machine, state, 9h + 6min + 7s), " 32767");
  EXPECT_EQ(clockFieldAfter(machine, state, 15h), " 32767");
  EXPECT_EQ(state.elapsedSeconds, 32767);
}

// A sheet that keeps running past a day stays at 32767.
TEST(ShowElapsedTime, StaysAt32767PastADay) {
  TestMachine machine(8h, 30h);
  DrillState state;
  std::vector<std::string> fields;
  machine.run([&](Console& console) {
    startClock(state, console);
    // These are times on the machine's clock, not steps to add. At 24 h 10 s and at 25 h the time
    // of day is again just 10 s and 3600 s past the start, so the readings alone would begin the
    // count again.
    for (const Nanos later : std::vector<Nanos>{20h, 24h + 10s, 25h}) {
      machine.clock().advanceTo(later);
      showElapsedTime(state, console);
      fields.push_back(machine.row(2).substr(55, 6));
    }
  });
  EXPECT_EQ(fields, (std::vector<std::string>{" 32767", " 32767", " 32767"}));
  EXPECT_EQ(state.elapsedSeconds, 32767);
}

// A stop can fall before each step.
TEST(ShowElapsedTime, StopBeforeEachStep) {
  // Kept outside both lambdas, since the first changes it and the second reads it after the run.
  DrillState state;
  const auto runs = testing::runStoppedAtEveryPoint(
      [&](TestMachine& machine, int stopAt) {
        bool stopped = false;
        int seen = 0;
        machine.run([&](Console& console) {
          state = DrillState{};
          startClock(state, console);
          machine.clock().advanceTo(5s);
          // Built after startClock, so that the stops tried fall within showElapsedTime.
          testing::StopPointProbe probe(machine, stopAt, [&] { onStopKey(state); });
          try {
            showElapsedTime(state, console);
          } catch (const StopClock&) {
            stopped = true;
          }
          // Read while the probe still exists, and after the catch, so that a stopped run reports
          // its count too.
          seen = probe.seen();
        });
        return std::pair{stopped, seen};
      },
      [&](TestMachine& machine) {
        const Console& console = machine.console();
        const bool printed = console.screen().at(2, 57).glyph == '5';
        // Printing moves the position on from column 56, so the first mark must also accept the
        // printed 5; otherwise a finished run would seem to have missed its first step.
        return testing::StageMarks{console.printPosition() == Position{2, 56} || printed, state.elapsedSeconds == 5,
                                   printed};
      });
  testing::expectStopsLeaveOrderedPrefixes(runs, "showElapsedTime");
}

}  // namespace
}  // namespace tallywick
