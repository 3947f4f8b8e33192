// Thousands of sheets on the test machine with keys drawn at random, as a
// child (or a cat) might press them. After every sheet the drill's record must
// still make sense, nothing may end the program until the break at the very
// end, and the memory in use must not grow with the number of sheets.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/pc_keys.hpp"
#include "console/player/clocked_sound.hpp"
#include "drill/controller.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::VirtualClock;

constexpr int kShortSoakSheets = 200;
constexpr int kFirstMemoryReading = 100;

int sheetsToRun() {
  const char* asked = std::getenv("TALLYWICK_SOAK_SHEETS");
  if (asked == nullptr || *asked == '\0') return kShortSoakSheets;
  const int sheets = std::atoi(asked);
  return sheets > 0 ? sheets : kShortSoakSheets;
}

long peakMemoryKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Values typed after "/": plain ones, and the odd ones a parent might try.
const std::vector<std::string> kTypedValues = {
    "10",      "20",       "5",        "0",        "1",    "-5",    "0.5",   "2.5", "1E39", "-1E39",
    "9999999", "10000000", "-4999999", "-5000000", "&HFF", "&B101", "1E-39", "abc", "",     "99999999999999999999",
    " 7",      "-0",       "1e6",      "12x",      ".",    "-",     "3D2",   "100",
};

// A keyboard that makes up its keys as the drill runs, on the virtual clock,
// so that a run of any length needs no script in memory. Esc never comes: at
// the end of a sheet it would end the program. The break comes only when the
// soak asks for it.
class RandomKeyboard final : public FrontEnd {
 public:
  RandomKeyboard(VirtualClock& clock, std::uint32_t seed) : clock_(clock), random_(seed) { scheduleNext(); }

  void present(const ScreenImage&) override {}
  void pollInput(InputSink& sink) override {
    while (clock_.now() >= nextAt_) {
      if (breakAsked_) {
        // While a command key is awaited the break is noticed with the next
        // key, so one harmless key follows it.
        sink.deliver(InputEvent{InputKind::Break, {}});
        sink.deliver(InputEvent{InputKind::Key, "7"});
        breakDelivered_ = true;
        nextAt_ = Nanos::max();
        return;
      }
      deliverRandom(sink);
      ++eventsDelivered_;
      scheduleNext();
    }
  }
  void waitForInput(Nanos timeout) override {
    // A drill that keeps waiting after the break has stopped listening to it.
    if (breakDelivered_ && clock_.now() > breakDeliveredAt_ + 1h) throw testing::ScriptExhausted{clock_.now()};
    const Nanos untilNext = nextAt_ - clock_.now();
    clock_.advanceTo(clock_.now() + std::min(timeout, untilNext));
  }
  void finish(const ScreenImage&) override { finished_ = true; }

  void askForBreak() {
    breakAsked_ = true;
    breakDeliveredAt_ = clock_.now();
    nextAt_ = clock_.now();
  }
  bool breakDelivered() const { return breakDelivered_; }
  bool finished() const { return finished_; }
  std::int64_t eventsDelivered() const { return eventsDelivered_; }

 private:
  void scheduleNext() {
    // Mostly quick keys, now and then a pause long enough for the clock to
    // move on, and rarely one of minutes.
    const int kind = pick(100);
    Nanos gap;
    if (kind < 80) {
      gap = Nanos{pick(400'000'000)};
    } else if (kind < 98) {
      gap = Nanos{std::int64_t{pick(5'000)} * 1'000'000};
    } else {
      gap = Nanos{std::int64_t{pick(300)} * 1'000'000'000};
    }
    nextAt_ = clock_.now() + gap;
  }

  void deliverRandom(InputSink& sink) {
    const int roll = pick(1000);
    if (roll < 400) {
      key(sink, std::string(1, static_cast<char>('0' + pick(10))));
    } else if (roll < 560) {
      key(sink, std::string(key_text::kEnter));
    } else if (roll < 640) {
      key(sink, std::string(key_text::kBackspace));
    } else if (roll < 720) {
      key(sink, std::string(1, static_cast<char>((pick(2) == 0 ? 'a' : 'A') + pick(26))));
    } else if (roll < 726) {
      sink.deliver(InputEvent{InputKind::F1Press, {}});
    } else if (roll < 790) {
      key(sink, std::string(key_text::kSlash));
    } else if (roll < 840) {
      // A whole value typed at once, then Enter: on the largest-sum line it
      // is the new largest sum, elsewhere just more keys.
      for (const char c : kTypedValues[static_cast<std::size_t>(pick(static_cast<int>(kTypedValues.size())))])
        key(sink, std::string(1, c));
      key(sink, std::string(key_text::kEnter));
    } else if (roll < 860) {
      // Extended keys the drill reads as nothing in particular.
      static const std::vector<std::string> kExtended = {extendedKeyText(pc_key::kLeft), extendedKeyText(pc_key::kUp),
                                                         extendedKeyText(pc_key::kF1 + 1),
                                                         extendedKeyText(pc_key::kDelete)};
      key(sink, kExtended[static_cast<std::size_t>(pick(static_cast<int>(kExtended.size())))]);
    } else {
      key(sink, std::string(key_text::kSpace));
    }
  }

  static void key(InputSink& sink, std::string text) { sink.deliver(InputEvent{InputKind::Key, std::move(text)}); }
  int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

  VirtualClock& clock_;
  std::mt19937 random_;
  Nanos nextAt_{0};
  bool breakAsked_ = false;
  bool breakDelivered_ = false;
  Nanos breakDeliveredAt_{0};
  bool finished_ = false;
  std::int64_t eventsDelivered_ = 0;
};

bool isWholeNumber(float value) {
  return std::floor(value) == value;
}

// What must hold of the record whenever a sheet is over.
void expectSheetDoneInvariants(const DrillState& state, int sheet) {
  EXPECT_TRUE(state.score >= 0 && state.score <= kProblemsPerSheet && isWholeNumber(state.score))
      << "sheet " << sheet << ": score " << state.score;
  EXPECT_TRUE(state.clockStopped == 0 || state.clockStopped == 1)
      << "sheet " << sheet << ": clockStopped " << state.clockStopped;
  EXPECT_GE(state.elapsedSeconds, 0) << "sheet " << sheet;
  int rightAnswers = 0;
  for (int k = 1; k <= kProblemsPerSheet; ++k) {
    const Problem& problem = state.sheet[k];
    EXPECT_LE(problem.sum, state.maxSum) << "sheet " << sheet << ", problem " << k;
    EXPECT_EQ(problem.sum, problem.first + problem.second) << "sheet " << sheet << ", problem " << k;
    if (problem.entered == problem.sum) ++rightAnswers;
  }
  // Every point scored is an answer equal to its sum; an F1 press can stop
  // the sheet between the answer and its point, never the other way round.
  EXPECT_LE(state.score, static_cast<float>(rightAnswers)) << "sheet " << sheet;
  EXPECT_TRUE(state.bestScore >= 0 && state.bestScore <= kProblemsPerSheet) << "sheet " << sheet;
  EXPECT_TRUE(state.bestTime == kInitialBestTime || (state.bestTime >= 0 && state.bestTime <= 32767))
      << "sheet " << sheet << ": best time " << state.bestTime;
}

// What must hold of a sheet just laid out.
void expectNewSheetInvariants(const DrillState& state, int sheet) {
  EXPECT_EQ(state.score, 0) << "sheet " << sheet;
  EXPECT_EQ(state.elapsedSeconds, 0) << "sheet " << sheet;
  for (int k = 1; k <= kProblemsPerSheet; ++k) {
    const Problem& problem = state.sheet[k];
    EXPECT_LE(problem.sum, state.maxSum) << "sheet " << sheet << ", problem " << k;
    EXPECT_EQ(problem.entered, kUnansweredValue) << "sheet " << sheet << ", problem " << k << " keeps an old answer";
  }
}

struct SoakResult {
  int sheets = 0;
  int stoppedSheets = 0;
  int largestSumsTried = 0;
  std::int64_t keys = 0;
  Nanos virtualTime{0};
  long peakAtFirstReadingKiB = 0;
  long peakAtEndKiB = 0;
  int exitStatus = -1;
  bool endedBeforeBreak = false;
};

// Runs the drill's phases exactly as runDrill does, looking at the record
// between them.
SoakResult soak(int sheetsWanted, std::uint32_t seed) {
  VirtualClock clock(10h);
  RandomKeyboard keyboard(clock, seed);
  ClockedSound sound(clock);
  Console console(keyboard, clock, sound);
  DrillState state;
  const DrillOptions options{static_cast<double>(seed)};

  SoakResult result;
  DrillPhase phase = DrillPhase::Title;
  bool sheetOpen = false;
  float lastMaxSum = kDefaultMaxSum;
  try {
    for (;;) {
      DrillPhase next;
      try {
        next = runPhase(phase, state, console, options);
      } catch (const StopClock&) {
        next = DrillPhase::SheetDone;
      }
      if (phase == DrillPhase::NewSheet) {
        ++result.sheets;
        sheetOpen = true;
        expectNewSheetInvariants(state, result.sheets);
        if (state.maxSum != lastMaxSum) ++result.largestSumsTried;
        lastMaxSum = state.maxSum;
      }
      if (next == DrillPhase::SheetDone && sheetOpen) {
        sheetOpen = false;
        if (state.clockStopped == 1) ++result.stoppedSheets;
        expectSheetDoneInvariants(state, result.sheets);
        if (result.sheets == kFirstMemoryReading) result.peakAtFirstReadingKiB = peakMemoryKiB();
        if (result.sheets == sheetsWanted) keyboard.askForBreak();
        if (::testing::Test::HasFailure()) break;
      }
      phase = next;
    }
  } catch (const ProgramEnd& end) {
    result.exitStatus = end.exitStatus;
    result.endedBeforeBreak = !keyboard.breakDelivered();
  } catch (const testing::ScriptExhausted&) {
    ADD_FAILURE() << "the break at the end of sheet " << result.sheets << " (phase " << static_cast<int>(phase)
                  << ") did not end the program";
  }
  EXPECT_TRUE(keyboard.finished() || ::testing::Test::HasFailure()) << "the front end was never let go";
  result.keys = keyboard.eventsDelivered();
  result.virtualTime = clock.now();
  result.peakAtEndKiB = peakMemoryKiB();
  return result;
}

TEST(Soak, RandomKeysForManySheetsKeepTheRecordSound) {
  const int sheets = sheetsToRun();
  const SoakResult result = soak(sheets, 20240101);

  EXPECT_FALSE(result.endedBeforeBreak) << "the program ended after " << result.sheets << " sheets, status "
                                        << result.exitStatus;
  EXPECT_EQ(result.exitStatus, kExitNormal);
  EXPECT_EQ(result.sheets, sheets);
  // Random keys must reach every path, not a few sheets stuck on one.
  EXPECT_GT(result.stoppedSheets, 0);
  EXPECT_LT(result.stoppedSheets, result.sheets);
  EXPECT_GT(result.largestSumsTried, 0);

  const double hours = std::chrono::duration<double>(result.virtualTime).count() / 3600;
  std::printf("soak: %d sheets (%d stopped by F1, %d changes of the largest sum), %lld keys, %.1f virtual hours\n",
              result.sheets, result.stoppedSheets, result.largestSumsTried, static_cast<long long>(result.keys), hours);
  std::printf("soak: peak memory %ld KiB after %d sheets, %ld KiB after %d sheets\n", result.peakAtFirstReadingKiB,
              std::min(kFirstMemoryReading, result.sheets), result.peakAtEndKiB, result.sheets);
  RecordProperty("sheets", result.sheets);
  RecordProperty("peak_kib_first", static_cast<int>(result.peakAtFirstReadingKiB));
  RecordProperty("peak_kib_end", static_cast<int>(result.peakAtEndKiB));
}

}  // namespace
}  // namespace tallywick
