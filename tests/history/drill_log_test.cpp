// The drill tells its answer log of each sheet and judged answer on the test
// machine: what it tells, at which moment, how each way of leaving a sheet is
// told, and that telling changes nothing a child sees or hears.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/pc_keys.hpp"
#include "drill/controller.hpp"
#include "drill/drill_fixture.hpp"
#include "history/time_stamp.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::TestMachine;

const std::string kEsc{key_text::kEsc};

// Keeps what it is told, with the virtual moment of each telling.
class MemoryLog final : public AnswerLog {
 public:
  explicit MemoryLog(TestMachine& machine) : machine_(machine) {}

  void sheetStarted(const SheetStart& sheet) override {
    starts.push_back(sheet);
    moments.push_back({'s', machine_.clock().now()});
  }
  void answerJudged(const JudgedAnswer& answer) override {
    answers.push_back(answer);
    moments.push_back({'a', machine_.clock().now()});
  }
  void sheetEnded(const SheetFinish& finish) override {
    ends.push_back(finish);
    moments.push_back({'e', machine_.clock().now()});
  }
  // Kept apart from the other ends: the answer and the sheet's end at once.
  void lastAnswerJudged(const JudgedAnswer& answer, const SheetFinish& finish) override {
    answerJudged(answer);
    wholeAt.emplace(answers.size(), finish);
  }

  std::vector<SheetStart> starts;
  std::vector<JudgedAnswer> answers;
  std::vector<SheetFinish> ends;
  // The sheet's end told with an answer: the answer's count, and the end.
  std::optional<std::pair<std::size_t, SheetFinish>> wholeAt;
  std::vector<std::pair<char, Nanos>> moments;
  // The kinds of telling in order: "s", "a", "e".
  std::string order() const {
    std::string kinds;
    for (const auto& [kind, at] : moments)
      kinds += kind;
    return kinds;
  }

 private:
  TestMachine& machine_;
};

int runWithLog(TestMachine& machine, AnswerLog& log, std::optional<double> seed = 1.0) {
  return machine.run([&](Console& console) {
    DrillOptions options;
    options.seed = seed;
    options.log = &log;
    options.child = "Ada";
    runDrill(console, options);
  });
}

// The title key at 0 s, then problem k of seed 1's first sheet answered right
// at k s.
void firstSheetAllRight(TestMachine& machine) {
  const testing::SheetSums sums = testing::sheetSumsOfSeed1(1)[0];
  machine.at(0s).type("x");
  for (int k = 1; k <= kProblemsPerSheet; ++k)
    machine.at(std::chrono::seconds(k)).type(testing::thenEnter(std::to_string(sums[static_cast<std::size_t>(k - 1)])));
}

TEST(DrillLog, AWholeSheetThenAStoppedOne) {
  TestMachine machine;
  MemoryLog log(machine);
  firstSheetAllRight(machine);
  machine.at(14s).type(key_text::kSpace);
  machine.at(15s).type(testing::thenEnter("1"));  // sheet 2, problem 1: wrong
  machine.at(18s).pressF1();
  machine.at(19s).type(key_text::kSpace);
  machine.at(21s).pressF1();
  machine.at(22s).key(kEsc);
  EXPECT_EQ(runWithLog(machine, log), kExitNormal);

  // The first sheet ends with its twelfth answer; Space adds nothing.
  EXPECT_EQ(log.order(), "s" + std::string(12, 'a') + "sae" + "se");
  ASSERT_EQ(log.starts.size(), 3u);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(log.starts[s].child, "Ada");
    EXPECT_EQ(log.starts[s].seed, 1.0);
    EXPECT_EQ(log.starts[s].sheetNumber, s + 1);
    EXPECT_EQ(log.starts[s].largestSum, 10.0f);
    EXPECT_TRUE(secondsOfTimeStamp(log.starts[s].started).has_value()) << log.starts[s].started;
  }
  const testing::SheetSums sums = testing::sheetSumsOfSeed1(1)[0];
  for (int k = 1; k <= 12; ++k) {
    const JudgedAnswer& a = log.answers[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(a.problem, k);
    EXPECT_EQ(a.first + a.second, static_cast<float>(sums[static_cast<std::size_t>(k - 1)]));
    EXPECT_EQ(a.typed, std::to_string(sums[static_cast<std::size_t>(k - 1)]));
    EXPECT_TRUE(a.right);
    // Each problem waited from the judgement before it, one second.
    EXPECT_DOUBLE_EQ(a.seconds, 1.0) << k;
  }
  ASSERT_TRUE(log.wholeAt.has_value());
  EXPECT_EQ(log.wholeAt->first, 12u);  // with the twelfth answer
  const std::optional<SheetFinish> whole = log.wholeAt->second;
  EXPECT_EQ(whole->end, SheetEnd::AllJudged);
  EXPECT_EQ(whole->score, 12.0f);
  EXPECT_EQ(whole->elapsedSeconds, 12);
  EXPECT_FALSE(whole->clockStopped);

  const JudgedAnswer& wrong = log.answers[12];
  EXPECT_EQ(wrong.typed, "1");
  EXPECT_FALSE(wrong.right);
  EXPECT_DOUBLE_EQ(wrong.seconds, 1.0);  // sheet 2 began at Space, 14 s
  EXPECT_EQ(log.ends[0].end, SheetEnd::Stopped);
  EXPECT_TRUE(log.ends[0].clockStopped);
  EXPECT_EQ(log.ends[0].score, 0.0f);
  EXPECT_EQ(log.ends[0].elapsedSeconds, 4);
  // F1 and then Esc, nothing judged.
  EXPECT_EQ(log.ends[1].end, SheetEnd::Esc);
  EXPECT_TRUE(log.ends[1].clockStopped);
}

// Told at the judgement itself, never while a problem waits: every telling
// falls on the moment of a key.
TEST(DrillLog, ToldOnlyAtTheMomentsOfKeys) {
  TestMachine machine;
  MemoryLog log(machine);
  firstSheetAllRight(machine);
  machine.at(12s + 10ms).key(kEsc);
  runWithLog(machine, log);
  EXPECT_GT(machine.clock().now(), 12s + 100ms);  // the tune of the twelfth answer played out
  ASSERT_EQ(log.moments.size(), 13u);
  EXPECT_EQ(log.moments[0].second, 0s);  // the sheet's clock starts after the title key
  for (int k = 1; k <= 12; ++k)
    EXPECT_EQ(log.moments[static_cast<std::size_t>(k)].second, std::chrono::seconds(k)) << k;
}

// Told at Esc itself, although the last tune still plays for a while after it.
TEST(DrillLog, ASheetLeftIsToldAtTheKeyThatLeavesIt) {
  TestMachine machine;
  MemoryLog log(machine);
  machine.at(0s).type("x").at(1s).type(testing::thenEnter("4")).at(1500ms).pressF1().at(1510ms).key(kEsc);
  runWithLog(machine, log);
  EXPECT_GT(machine.clock().now(), 1600ms);  // the tune of the answer played out
  ASSERT_EQ(log.order(), "sae");
  EXPECT_EQ(log.moments[2].second, 1510ms);
}

TEST(DrillLog, TypedTextAsJudged) {
  const struct {
    const char* what;
    std::string keys;
    std::string typed;
  } cases[] = {
      {"Enter alone", std::string(key_text::kEnter), ""},
      {"seven digits judge it at the seventh", "1234567", "1234567"},
      {"corrected with Backspace", "35" + std::string(key_text::kBackspace) + "4" + std::string(key_text::kEnter),
       "34"},
      {"leading zeros", "004" + std::string(key_text::kEnter), "004"},
  };
  for (const auto& c : cases) {
    TestMachine machine;
    MemoryLog log(machine);
    machine.at(0s).type("x").at(2500ms).type(c.keys).at(4s).pressBreak();
    runWithLog(machine, log);
    ASSERT_FALSE(log.answers.empty()) << c.what;
    EXPECT_EQ(log.answers[0].typed, c.typed) << c.what;
    EXPECT_EQ(log.answers[0].right, c.typed == "004") << c.what;  // problem 1 is 2 + 2
    EXPECT_DOUBLE_EQ(log.answers[0].seconds, 2.5) << c.what;
  }
}

TEST(DrillLog, HowTheEndOfTheProgramLeavesASheet) {
  const struct {
    const char* what;
    std::function<void(TestMachine&)> end;
    SheetEnd told;
  } cases[] = {
      {"Ctrl+Break while a problem waits", [](TestMachine& m) { m.at(3s).pressBreak(); }, SheetEnd::Break},
      {"the display closed", [](TestMachine& m) { m.at(3s).closeDisplay(); }, SheetEnd::Signal},
      {"F1, then Esc", [](TestMachine& m) { m.at(3s).pressF1().at(4s).key(kEsc); }, SheetEnd::Esc},
  };
  for (const auto& c : cases) {
    TestMachine machine;
    MemoryLog log(machine);
    machine.at(0s).type("x").at(1s).type(testing::thenEnter("4"));
    c.end(machine);
    EXPECT_EQ(runWithLog(machine, log), kExitNormal) << c.what;
    EXPECT_EQ(log.order(), "sae") << c.what;
    ASSERT_EQ(log.ends.size(), 1u) << c.what;
    EXPECT_EQ(log.ends[0].end, c.told) << c.what;
    EXPECT_EQ(log.ends[0].score, 1.0f) << c.what;
  }
}

// A sheet done keeps its score and the time its header first shows at the
// end, with its twelfth answer; what comes after changes nothing kept, except
// F1, which takes the sheet out of the records as the screen does.
TEST(DrillLog, TheTwelfthAnswerKeepsTheSheetWhole) {
  const struct {
    const char* what;
    std::function<void(TestMachine&)> after;
    bool stoppedLater;
  } cases[] = {
      {"Esc", [](TestMachine& m) { m.at(13s).key(kEsc); }, false},
      {"Ctrl+Break, taken with the next key", [](TestMachine& m) { m.at(13s).pressBreak().at(14s).type("a"); }, false},
      {"the display closed", [](TestMachine& m) { m.at(13s).closeDisplay(); }, false},
      {"a key a minute later moves the clock shown, then Esc",
       [](TestMachine& m) { m.at(72s).type("a").at(73s).key(kEsc); }, false},
      {"F1 later, then Esc", [](TestMachine& m) { m.at(20s).pressF1().at(21s).key(kEsc); }, true},
  };
  for (const auto& c : cases) {
    TestMachine machine;
    MemoryLog log(machine);
    firstSheetAllRight(machine);
    c.after(machine);
    EXPECT_EQ(runWithLog(machine, log), kExitNormal) << c.what;
    ASSERT_EQ(log.answers.size(), 12u) << c.what;
    ASSERT_TRUE(log.wholeAt.has_value()) << c.what;
    EXPECT_EQ(log.wholeAt->first, 12u) << c.what;
    const std::optional<SheetFinish> whole = log.wholeAt->second;
    EXPECT_EQ(whole->score, 12.0f) << c.what;
    EXPECT_EQ(whole->elapsedSeconds, 12) << c.what;
    EXPECT_FALSE(whole->clockStopped) << c.what;
    ASSERT_EQ(log.ends.size(), c.stoppedLater ? 1u : 0u) << c.what;
    if (c.stoppedLater) {
      EXPECT_TRUE(log.ends[0].clockStopped) << c.what;
      EXPECT_EQ(log.ends[0].end, SheetEnd::AllJudged) << c.what;
      EXPECT_EQ(log.ends[0].score, 12.0f) << c.what;
      EXPECT_EQ(log.ends[0].elapsedSeconds, 12) << c.what;
    }
  }
}

// Twelve answers typed in one burst fill the tune queue, so the sheet's end
// is shown well after the twelfth Enter: the time kept is the one the header
// shows there, not the one at the judgement.
TEST(DrillLog, TheKeptTimeIsTheOneTheHeaderShowsAtTheEnd) {
  TestMachine machine;
  MemoryLog log(machine);
  const testing::SheetSums sums = testing::sheetSumsOfSeed1(1)[0];
  std::string burst;
  for (const int sum : sums)
    burst += testing::thenEnter(std::to_string(sum));
  machine.at(0s).type("x").at(1s).type(burst).at(60s).key(kEsc);
  runWithLog(machine, log);
  ASSERT_TRUE(log.wholeAt.has_value());
  const int shown = std::stoi(machine.row(2).substr(55, 6));
  EXPECT_EQ(log.wholeAt->second.elapsedSeconds, shown);
  EXPECT_GT(shown, 2);  // the burst's tunes held the end back
}

// A run seeded from the time of day tells that seed, and the seed given back
// makes the same sheet.
TEST(DrillLog, TheToldSeedRepeatsTheSheet) {
  const auto firstSheet = [](std::optional<double> seed, double& toldSeed) {
    TestMachine machine(10h + 1234567us);
    MemoryLog log(machine);
    machine.at(3s).type("x");
    for (int k = 1; k <= 12; ++k)
      machine.at(3s + std::chrono::seconds(k)).type(std::string(key_text::kEnter));
    machine.at(20s).key(kEsc);
    runWithLog(machine, log, seed);
    toldSeed = log.starts.at(0).seed;
    std::vector<std::pair<float, float>> addends;
    for (const JudgedAnswer& a : log.answers)
      addends.emplace_back(a.first, a.second);
    return addends;
  };
  double told = 0;
  const auto fromTheClock = firstSheet(std::nullopt, told);
  ASSERT_EQ(fromTheClock.size(), 12u);
  double again = 0;
  EXPECT_EQ(firstSheet(told, again), fromTheClock);
  EXPECT_EQ(again, told);
}

// The same keys at the same moments give the same screens, presents and
// waits with a log as without one.
TEST(DrillLog, TellingChangesNothingOnTheScreen) {
  const auto run = [](bool withLog) {
    TestMachine machine;
    MemoryLog log(machine);
    firstSheetAllRight(machine);
    machine.at(14s).type("/").at(15s).type("20" + std::string(key_text::kEnter));
    machine.at(17s).type("1").at(18s).pressF1().at(19s).key(kEsc);
    if (withLog) {
      runWithLog(machine, log);
    } else {
      machine.run([](Console& console) { runDrill(console, DrillOptions{1.0}); });
    }
    return std::make_tuple(machine.dump(), machine.frontEnd().presentCount(), machine.frontEnd().waitCount(),
                           machine.clock().now());
  };
  EXPECT_EQ(run(true), run(false));
}

}  // namespace
}  // namespace tallywick
