// The note schedule on a clock: the queue of waiting notes, runs of tunes
// played back to back, and the moment the last note has ended.
#include "console/player/clocked_sound.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/fake_clock.hpp"
#include "support/tunes.hpp"

namespace tallywick::testing {
namespace {

using namespace std::chrono_literals;

const Note kQuarter{1694, kTuneSoundingTicks, kTuneSilentTicks};
// 155 player ticks of 2048 / 1193180 s: 266.05 ms, to the nanosecond below.
constexpr Nanos kQuarterLength{266'045'357};

TEST(ClockedSound, TicksBecomeTimeWithoutDrift) {
  EXPECT_EQ(playerTicksToNanos(155), kQuarterLength);
  // A run is timed from its start, so 1000 notes end where 155000 ticks do,
  // not 1000 roundings later.
  EXPECT_EQ(playerTicksToNanos(155'000), Nanos{266'045'357'783});
}

TEST(ClockedSound, ThirtyTwoWaitForTheHead) {
  VirtualClock clock;
  ClockedSound sound(clock);
  for (int i = 0; i < 33; ++i)
    sound.enqueue(kQuarter);
  EXPECT_EQ(sound.waitingNotes(), 32);
  EXPECT_EQ(sound.untilNextChange(), kQuarterLength);

  clock.advanceTo(kQuarterLength - 1ns);
  EXPECT_EQ(sound.waitingNotes(), 32);
  EXPECT_EQ(sound.untilNextChange(), 1ns);
  clock.advanceTo(kQuarterLength);
  EXPECT_EQ(sound.waitingNotes(), 31);

  // Room made, one more goes in behind the rest.
  sound.enqueue(kQuarter);
  EXPECT_EQ(sound.waitingNotes(), 32);
  clock.advanceTo(playerTicksToNanos(155 * 2));
  EXPECT_EQ(sound.waitingNotes(), 31);
}

TEST(ClockedSound, TwoTunesPlayAsOneRun) {
  // The second tune queued while the first sounds, right as it ends, or
  // after a pause; only the pause may leave a gap.
  struct Case {
    const char* name;
    Nanos secondQueuedAt;
    Nanos secondStartsAt;
  };
  const Nanos firstEnds = playerTicksToNanos(4 * 155);
  const Case cases[] = {
      {"while the first sounds", 300ms, firstEnds},
      {"at the first's last moment", firstEnds - 1ns, firstEnds},
      {"as the first ends", firstEnds, firstEnds},
      {"after a pause", firstEnds + 2s, firstEnds + 2s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualClock clock;
    ClockedSound sound(clock, true);
    MusicSettings settings;
    for (const Note& n : readNotes(kRisingTune, settings))
      sound.enqueue(n);
    clock.advanceTo(c.secondQueuedAt);
    for (const Note& n : readNotes(kRisingTune, settings))
      sound.enqueue(n);

    const std::vector<ClockedSound::Played>& played = sound.history();
    ASSERT_EQ(played.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
      const Nanos expected = i < 4 ? playerTicksToNanos(155 * static_cast<std::int64_t>(i))
                                   : c.secondStartsAt + playerTicksToNanos(155 * static_cast<std::int64_t>(i - 4));
      EXPECT_EQ(played[i].startsAt, expected) << "note " << i;
    }
  }
}

TEST(ClockedSound, BusyEndsWithTheLastSilence) {
  VirtualClock clock;
  ClockedSound sound(clock);
  EXPECT_FALSE(sound.busy());
  EXPECT_EQ(sound.untilNextChange(), Nanos::max());

  clock.advanceTo(5s);
  for (const Note& n : readNotes(kFallingTune))
    sound.enqueue(n);
  // 465 ticks: 798.14 ms.
  const Nanos end = 5s + playerTicksToNanos(465);
  EXPECT_EQ(end - 5s, Nanos{798'136'073});

  clock.advanceTo(5s + playerTicksToNanos(2 * 155));
  EXPECT_TRUE(sound.busy());
  EXPECT_EQ(sound.waitingNotes(), 0);  // the last note sounds
  EXPECT_EQ(sound.untilNextChange(), end - clock.steadyNow());
  clock.advanceTo(end - playerTicksToNanos(19));  // its silent part begins
  EXPECT_TRUE(sound.busy());
  clock.advanceTo(end - 1ns);
  EXPECT_TRUE(sound.busy());
  clock.advanceTo(end);
  EXPECT_FALSE(sound.busy());
  EXPECT_EQ(sound.endsAt(), end);
}

TEST(ClockedSound, AfterSilenceStartsAtOnce) {
  VirtualClock clock;
  ClockedSound sound(clock, true);
  sound.enqueue(kQuarter);
  clock.advanceTo(10s);
  EXPECT_FALSE(sound.busy());
  sound.enqueue(kQuarter);
  EXPECT_TRUE(sound.busy());
  EXPECT_EQ(sound.waitingNotes(), 0);
  EXPECT_EQ(sound.history().back().startsAt, 10s);
  EXPECT_EQ(sound.endsAt(), 10s + kQuarterLength);
}

TEST(ClockedSound, JoinsWhereTheScheduleStands) {
  // The rising tune from 0: each note 155 ticks, 136 of them sounding.
  VirtualClock clock;
  ClockedSound sound(clock, true);
  const std::vector<Note> tune = readNotes(kRisingTune);
  for (const Note& n : tune)
    sound.enqueue(n);
  const auto at = [](std::int64_t ticks) { return playerTicksToNanos(ticks); };
  struct Case {
    const char* name;
    Nanos joinsAt;
    std::size_t firstNote;  // the note the device begins in
    Note begins;            // what is left of it
  };
  const Case cases[] = {
      {"at the start", 0ns, 0, tune[0]},
      {"a moment in", 1ns, 0, tune[0]},
      {"one tick in", at(1), 0, {tune[0].divisor, 135, 19}},
      {"just before the second tick", at(2) - 1ns, 0, {tune[0].divisor, 135, 19}},
      {"in the second note's tone", at(155 + 68), 1, {tune[1].divisor, 68, 19}},
      {"where its tone ends", at(155 + 136), 1, {tune[1].divisor, 0, 19}},
      {"in its silent part", at(155 + 140), 1, {tune[1].divisor, 0, 15}},
      {"in its last tick", at(2 * 155) - 1ns, 1, {tune[1].divisor, 0, 1}},
      {"as the third note starts", at(2 * 155), 2, tune[2]},
      {"in the last note", at(3 * 155 + 100), 3, {tune[3].divisor, 36, 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Note> notes = notesFrom(sound.history(), c.joinsAt);
    ASSERT_EQ(notes.size(), tune.size() - c.firstNote);
    EXPECT_EQ(notes.front(), c.begins);
    EXPECT_TRUE(std::equal(notes.begin() + 1, notes.end(), tune.begin() + static_cast<long>(c.firstNote) + 1));
  }
  EXPECT_TRUE(notesFrom(sound.history(), at(4 * 155)).empty()) << "the tune has ended";
}

}  // namespace
}  // namespace tallywick::testing
