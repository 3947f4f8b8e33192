/*
 * Checks the console's time of day, its random numbers and the timing of music on a machine whose
 * clock is moved by the test or by the waits of the code under test. No real time passes, so times
 * can be compared exactly to the nanosecond. Music is judged by the sound history, which keeps
 * each note with its start, and by how far the clock has moved when a run returns.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::TestMachine;

// About 0.0549 seconds, or some 18.2 ticks a second.
constexpr double kTick = 65536.0 / 1193180.0;

TEST(TimeOfDay, MovesInWholeTicks) {
  TestMachine machine(10h);
  const double first = machine.console().timeOfDay();
  EXPECT_NEAR(first, 36000, kTick);
  EXPECT_NEAR(first / kTick, std::round(first / kTick), 1e-6) << "a whole number of ticks";
  // The wait can serve as a point in time here because the clock still stands at 0.
  machine.clock().advanceTo(machine.clock().untilNextTick() - 1ns);
  EXPECT_EQ(machine.console().timeOfDay(), first) << "within one tick nothing changes";
  machine.clock().advanceTo(machine.clock().now() + 1ns);
  EXPECT_DOUBLE_EQ(machine.console().timeOfDay(), first + kTick);
}

// The tolerance of 0.06 is just over one tick, the most a reading can lag behind.
TEST(TimeOfDay, StartsAgainAtMidnight) {
  TestMachine machine(24h - 100ms);
  EXPECT_NEAR(machine.console().timeOfDay(), 86399.9, 0.06);
  machine.clock().advanceTo(200ms);
  EXPECT_NEAR(machine.console().timeOfDay(), 0.1, 0.06);
}

// Exact comparison works because the results are whole numbers divided by 2^31, which a double
// holds without rounding.
TEST(Random, SeedOneGivesKnownSequence) {
  TestMachine machine;
  Console& c = machine.console();
  c.seedRandom(1);
  EXPECT_EQ(c.nextRandom(), 0.240234375);
  EXPECT_EQ(c.nextRandom(), 499401219 / 2147483648.0);
  EXPECT_EQ(c.nextRandom(), 1861670415 / 2147483648.0);
}

TEST(Random, SameSeedSameSequence) {
  TestMachine machine;
  Console& c = machine.console();
  std::vector<double> first, again;
  c.seedRandom(36000.0549);
  for (int i = 0; i < 50; ++i)
    first.push_back(c.nextRandom());
  // The seed counts in single precision: the double and its float give the same sequence.
  c.seedRandom(static_cast<float>(36000.0549));
  for (int i = 0; i < 50; ++i)
    again.push_back(c.nextRandom());
  EXPECT_EQ(first, again);
  for (const double r : first) {
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
}

TEST(Music, The33rdNoteWaitsForRoom) {
  TestMachine machine;
  machine.run([](Console& c) {
    // One note sounding and 32 waiting.
    for (int i = 0; i < 33; ++i)
      c.playMusic("MBT225O3C");
  });
  EXPECT_EQ(machine.clock().now(), Nanos{0}) << "33 notes fit without a wait";
  machine.run([](Console& c) { c.playMusic("MBT225O3D"); });
  const auto& played = machine.sound().history();
  ASSERT_EQ(played.size(), 34u);
  EXPECT_EQ(machine.clock().now(), played[1].startsAt) << "room once the oldest waiting note starts";
  // A quarter note at tempo 225 lasts 155 player ticks, so the 34th starts after 33 of them.
  EXPECT_EQ(played[33].startsAt, playerTicksToNanos(33 * 155));
}

// Tempo must be 32 to 255, and a T without a number fails at the same site as one out of range.
TEST(Music, TuneErrorsAreFatalErrorFive) {
  const std::pair<const char*, int> cases[] = {
      {"MBT31O3C", 10},
      {"MBT256O3C", 10},
      {"MBT32O7C", 11},
      {"MBTO3C", 10},
  };
  for (const auto& [tune, site] : cases) {
    TestMachine machine;
    EXPECT_EQ(machine.run([tune](Console& c) { c.playMusic(tune); }), 5) << tune;
    EXPECT_EQ(machine.row(2).substr(0, 21 + std::to_string(site).size()),
              "Error 5  at pgm-ctr: " + std::to_string(site))
        << tune;
  }
}

TEST(Music, DotsBeyondFourDoNothing) {
  TestMachine machine;
  machine.run([](Console& c) {
    c.playMusic("MBT32L1C....");
    c.playMusic("MBT32L1C" + std::string(100, '.'));
  });
  const auto& played = machine.sound().history();
  ASSERT_EQ(played.size(), 2u);
  // The steps are 4369, 6553, 9829, 14743 and 22114; a hundred dots stop there too.
  EXPECT_EQ(played[1].note, played[0].note);
  EXPECT_EQ(played[0].note.soundingTicks + played[0].note.silentTicks, 22114u)
      << "139825 div 32 is 4369 ticks, half as long again four times, rounding down each time";
}

TEST(Music, ForegroundWaitsForTheTune) {
  TestMachine machine;
  machine.run([](Console& c) { c.playMusic("MFT225O2F#F#D"); });
  // Three notes of 155 ticks make 465; the run returns when the last has ended.
  EXPECT_EQ(machine.clock().now(), playerTicksToNanos(465));
}

}  // namespace
}  // namespace tallywick
