// The clock's wake-ups across whole sheets: a drill that sleeps until the
// shown seconds change must still show each change at the very tick a drill
// that woke at every tick showed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "clock/elapsed_clock.hpp"
#include "console/pc_keys.hpp"
#include "drill/controller.hpp"
#include "drill/drill_fixture.hpp"
#include "sheet/sheet_geometry.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::TestMachine;
using testing::VirtualClock;

// A change of the clock field: the tick it was shown at, and the seconds.
struct Shown {
  std::int64_t tick;
  int seconds;
  friend bool operator==(const Shown&, const Shown&) = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << s.seconds << " at tick " << s.tick;
}

struct Picture {
  Nanos at;
  int clockSeconds;
};

using Script = std::function<void(TestMachine&)>;

struct Run {
  std::vector<Picture> pictures;
  std::vector<Nanos> waits;
};

Run runSeed1(Nanos timeOfDayAtStart, const Script& script) {
  TestMachine machine(timeOfDayAtStart);
  script(machine);
  testing::WatchedConsole watched(machine);
  Run run;
  watched.watching.onPresent = [&run](Nanos at, const ScreenImage& image) {
    std::string field;
    for (int c = kClockField.column; c <= kScreenColumns; ++c)
      field += static_cast<char>(image.at(kClockField.row, c).glyph);
    run.pictures.push_back({at, std::stoi(field)});
  };
  try {
    runDrill(watched.console, DrillOptions{1.0});
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitStatus, kExitNormal);
  }
  run.waits = watched.watching.waits;
  return run;
}

// What a drill that showed the clock at every tick from `from` to `to` showed,
// change by change: the one rounding of the readings, ties to even, midnight
// and the limit that stays.
std::vector<Shown> changesDue(Nanos timeOfDayAtStart, Nanos from, Nanos to) {
  VirtualClock clock(timeOfDayAtStart);
  clock.advanceTo(from);
  auto timeOfDay = [&clock] {
    return static_cast<float>(static_cast<double>(clock.ticksSinceMidnight() * 65536) / 1193180);
  };
  const float start = timeOfDay();
  std::vector<Shown> due;
  int shown = 0;
  for (clock.advanceTo(clock.now() + clock.untilNextTick()); clock.now() <= to;
       clock.advanceTo(clock.now() + clock.untilNextTick())) {
    if (shown == kLongestShownSeconds) break;
    const int now = elapsedWholeSeconds(start, timeOfDay());
    if (now != shown) due.push_back({clock.ticksSinceMidnight(), now});
    shown = now;
  }
  return due;
}

// The changes of the clock field that a run presented from `from` to `to`.
std::vector<Shown> changesShown(Nanos timeOfDayAtStart, const Run& run, Nanos from, Nanos to) {
  VirtualClock clock(timeOfDayAtStart);
  std::vector<Shown> shown;
  int last = 0;
  for (const Picture& p : run.pictures) {
    if (p.at <= from || p.at > to) continue;
    clock.advanceTo(p.at);
    if (p.clockSeconds != last) shown.push_back({clock.ticksSinceMidnight(), p.clockSeconds});
    last = p.clockSeconds;
  }
  return shown;
}

struct Sheet {
  Nanos startsAt;
  Nanos lastAnswerAt;
};

// The title key at 0 s, twelve answers a few seconds apart, the clock shown
// again by a key, Space; then a second sheet with one answer, stopped by F1,
// and Esc.
Script twoSheets(const std::vector<Nanos>& answersAt, Nanos secondSheetAnswerAt) {
  return [=](TestMachine& machine) {
    machine.at(0s).type("x");
    for (const Nanos at : answersAt)
      machine.at(at).type(testing::thenEnter("7"));
    const Nanos end = answersAt.back();
    machine.at(end + 4s).type("a");
    machine.at(end + 7s).type(key_text::kSpace);
    machine.at(end + 7s + secondSheetAnswerAt).type(testing::thenEnter("7"));
    machine.at(end + 7s + 2 * secondSheetAnswerAt).pressF1();
    machine.at(end + 7s + 2 * secondSheetAnswerAt + 2s).key(std::string(key_text::kEsc));
  };
}

void expectEveryChangeAtItsTick(Nanos timeOfDayAtStart, const std::vector<Nanos>& answersAt,
                                Nanos secondSheetAnswerAt) {
  const Run run = runSeed1(timeOfDayAtStart, twoSheets(answersAt, secondSheetAnswerAt));
  const Nanos secondStart = answersAt.back() + 7s;
  for (const Sheet sheet : {Sheet{0s, answersAt.back()}, Sheet{secondStart, secondStart + 2 * secondSheetAnswerAt}}) {
    SCOPED_TRACE(::testing::Message() << "the sheet from " << sheet.startsAt.count() << " ns");
    const std::vector<Shown> due = changesDue(timeOfDayAtStart, sheet.startsAt, sheet.lastAnswerAt);
    ASSERT_FALSE(due.empty());
    EXPECT_EQ(changesShown(timeOfDayAtStart, run, sheet.startsAt, sheet.lastAnswerAt), due);
  }
}

// From 10:00 the readings 14.5 and 19.5 seconds after the start are exact
// ties; no key falls near them, so only the clock's own wake-up shows them.
TEST(ClockWaits, EveryChangeOnTimeWithTies) {
  expectEveryChangeAtItsTick(10h, {2s, 5s, 8s, 11s, 13s, 16s, 18s, 21s, 24s, 27s, 30s, 33s}, 5s);
}

TEST(ClockWaits, EveryChangeOnTimeAtMidnight) {
  expectEveryChangeAtItsTick(23h + 59min + 40s, {3s, 6s, 9s, 12s, 15s, 18s, 21s, 24s, 27s, 30s, 33s, 36s}, 5s);
}

// Problem 1 waits until the clock has stood at 32767 for a while.
TEST(ClockWaits, EveryChangeOnTimeTo32767) {
  std::vector<Nanos> answers{9h + 7min};
  for (int k = 1; k < kProblemsPerSheet; ++k)
    answers.push_back(answers.back() + 2s);
  expectEveryChangeAtItsTick(8h, answers, 3s);
}

}  // namespace
}  // namespace tallywick
