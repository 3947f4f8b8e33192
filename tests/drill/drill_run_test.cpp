// Whole runs of the drill on the test machine, from the title to Esc, with
// the sheets of seed 1.
#include <gtest/gtest.h>

#include "console/pc_keys.hpp"
#include "drill/controller.hpp"
#include "drill/drill_fixture.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::glyphs;
using testing::TestMachine;

const std::string kEsc{key_text::kEsc};
const std::string kF1Key{key_text::kF1};

int runSeed1(TestMachine& machine) {
  return machine.run([](Console& console) { runDrill(console, DrillOptions{1.0}); });
}

// The right answer to problem k of `sums`, typed k seconds after `from`.
void answerAllRight(TestMachine& machine, const testing::SheetSums& sums, std::chrono::nanoseconds from) {
  for (int k = 1; k <= kProblemsPerSheet; ++k) {
    machine.at(from + std::chrono::seconds(k))
        .type(testing::thenEnter(std::to_string(sums[static_cast<std::size_t>(k - 1)])));
  }
}

void expectEndedWithTheScreenKept(TestMachine& machine, int status) {
  EXPECT_EQ(status, kExitNormal);
  EXPECT_TRUE(machine.frontEnd().finished());
  EXPECT_EQ(machine.frontEnd().lastPresented().cells, machine.console().screen().cells);
}

// ---------------------------------------------------------------- the title key

struct TitleKeyCase {
  const char* what;
  std::string key;
  std::string problem1AnswerRow;  // row 8, columns 5 to 19
  const char* golden;
};

class TitleKey : public ::testing::TestWithParam<TitleKeyCase> {};

// Is the first key of problem 1.
TEST_P(TitleKey, FirstOfProblem1) {
  const TitleKeyCase& c = GetParam();
  TestMachine machine;
  machine.at(1s).key(c.key);
  machine.at(3s).pressF1();
  machine.at(4s).key(kEsc);
  const int status = runSeed1(machine);
  expectEndedWithTheScreenKept(machine, status);
  EXPECT_EQ(glyphs(machine.console(), 8, 5, 19), c.problem1AnswerRow) << c.what;
  if (c.golden != nullptr) testing::expectGolden(c.golden, machine.dump());
}

INSTANTIATE_TEST_SUITE_P(Table, TitleKey,
                         ::testing::Values(TitleKeyCase{"a digit", "4", "       4       ", "drill_title_key_digit"},
                                           TitleKeyCase{"Enter", std::string(key_text::kEnter), "   wrong       ",
                                                        "drill_title_key_enter"},
                                           TitleKeyCase{"a letter", "q", std::string(15, ' '), nullptr},
                                           TitleKeyCase{"Esc", kEsc, std::string(15, ' '), nullptr},
                                           TitleKeyCase{"F1", kF1Key, std::string(15, ' '), nullptr}),
                         [](const auto& param) { return std::to_string(param.index); });

// Keys typed on the title stay queued in order for problem 1.
TEST(TitleKeys, StayQueuedInOrder) {
  TestMachine machine;
  machine.at(1s).type(testing::thenEnter("10"));
  machine.at(3s).pressF1();
  machine.at(4s).key(kEsc);
  expectEndedWithTheScreenKept(machine, runSeed1(machine));
  // Problem 1 of seed 1 is 2 + 2: the three keys answered it, wrongly.
  EXPECT_EQ(glyphs(machine.console(), 8, 8, 12), "wrong");
  EXPECT_EQ(glyphs(machine.console(), 9, 7, 12), "its  4");
}

// Without a seed the generator is seeded from the time of day just after the
// title key arrived, not when the program started.
TEST(TitleKeys, SheetsFollowTheKeyMoment) {
  auto firstSheetAfterTitleKeyAt = [](Nanos at) {
    TestMachine machine;
    machine.at(at).type("x");
    machine.at(at + 1s).pressBreak();
    machine.run([](Console& console) { runDrill(console); });
    std::string sheet;
    for (const int row : {5, 6, 12, 13, 19, 20})
      sheet += machine.row(row);
    return sheet;
  };
  const std::string early = firstSheetAfterTitleKeyAt(3s);
  EXPECT_EQ(firstSheetAfterTitleKeyAt(3s), early) << "the same moment gives the same sheet";
  EXPECT_NE(firstSheetAfterTitleKeyAt(30s), early);
}

// ---------------------------------------------------------------- sheets and records

TEST(DrillRun, AllRightSpaceThenF1) {
  const auto sums = testing::sheetSumsOfSeed1(2);
  TestMachine machine;
  machine.at(0s).type("x");
  answerAllRight(machine, sums[0], 0s);
  machine.at(14s).type(key_text::kSpace);
  machine.at(15s).type(testing::thenEnter(std::to_string(sums[1][0])));
  machine.at(18s).pressF1();
  machine.at(20s).key(kEsc);
  expectEndedWithTheScreenKept(machine, runSeed1(machine));
  EXPECT_EQ(machine.row(25).substr(0, 41), "BEST SCORE WAS  12    BEST TIME WAS  12  ");
  // Stopped while problem 2 waited: it keeps its highlight, the score its
  // value, and the clock shows the moment of the stop.
  EXPECT_EQ(glyphs(machine.console(), 2, 11, 13), " 1 ");
  EXPECT_EQ(glyphs(machine.console(), 2, 56, 58), " 4 ");
  EXPECT_EQ(attributeForeground(machine.console().screen().at(4, 22).attribute), 1);
  testing::expectGolden("drill_all_right_then_stop", machine.dump());
}

// A sheet stopped with F1 leaves the records alone.
TEST(DrillRun, StoppedSheetLeavesRecords) {
  const auto sums = testing::sheetSumsOfSeed1(2);
  TestMachine machine;
  machine.at(0s).type("x");
  answerAllRight(machine, sums[0], 0s);
  machine.at(14s).type(key_text::kSpace);
  machine.at(15s).type(testing::thenEnter(std::to_string(sums[1][0])));
  machine.at(18s).pressF1();
  machine.at(19s).type("a");
  machine.at(20s).type(key_text::kSpace);
  machine.at(22s).pressF1();
  machine.at(23s).key(kEsc);
  expectEndedWithTheScreenKept(machine, runSeed1(machine));
  // Sheet 2 took 5 s; had it counted, it would be the best time.
  EXPECT_EQ(machine.row(25).substr(0, 41), "BEST SCORE WAS  12    BEST TIME WAS  12  ");
  // Sheet 3 starts from score 0 and time 0 like any other.
  EXPECT_EQ(glyphs(machine.console(), 2, 5, 12), "SCORE= 0");
  EXPECT_EQ(glyphs(machine.console(), 2, 56, 58), " 2 ");
}

// F1 after the twelfth answer shows the clock again and the sheet no longer counts.
TEST(DrillRun, F1AfterTheTwelfthAnswer) {
  const auto sums = testing::sheetSumsOfSeed1(1);
  auto finishedThenF1 = [&sums](TestMachine& machine) {
    machine.at(0s).type("x");
    answerAllRight(machine, sums[0], 0s);
    machine.at(40s).pressF1();
  };
  TestMachine stopped;
  finishedThenF1(stopped);
  stopped.at(41s).key(kEsc);
  expectEndedWithTheScreenKept(stopped, runSeed1(stopped));
  EXPECT_EQ(glyphs(stopped.console(), 2, 56, 59), " 40 ");

  TestMachine nextSheet;
  finishedThenF1(nextSheet);
  nextSheet.at(41s).type(key_text::kSpace);
  nextSheet.at(43s).pressF1();
  nextSheet.at(44s).key(kEsc);
  expectEndedWithTheScreenKept(nextSheet, runSeed1(nextSheet));
  EXPECT_EQ(nextSheet.row(25), std::string(80, ' '));
}

// A key at the end of a sheet shows the clock again, and Space records that time.
TEST(DrillRun, KeyInSheetDoneShowsClock) {
  const auto sums = testing::sheetSumsOfSeed1(1);
  TestMachine machine;
  machine.at(0s).type("x");
  answerAllRight(machine, sums[0], 0s);
  machine.at(60s).type("a");
  machine.at(61s).type(key_text::kSpace);
  machine.at(62s).pressF1();
  machine.at(63s).key(kEsc);
  expectEndedWithTheScreenKept(machine, runSeed1(machine));
  EXPECT_EQ(machine.row(25).substr(0, 41), "BEST SCORE WAS  12    BEST TIME WAS  60  ");
}

// Where the screen does not say what the keys do, at the end of a sheet, the
// display's title does; the next sheet gives the program's own title back.
TEST(DrillRun, TitleNamesTheKeysAtTheEnd) {
  const auto sums = testing::sheetSumsOfSeed1(1);
  TestMachine machine;
  machine.at(0s).type("x");
  answerAllRight(machine, sums[0], 0s);
  machine.at(13s).type("a");
  machine.at(14s).type(key_text::kSpace);
  machine.at(16s).pressF1();
  machine.at(17s).type(key_text::kSlash);
  machine.at(18s).type(testing::thenEnter("15"));
  machine.at(20s).pressF1();
  machine.at(21s).key(kEsc);
  testing::WatchedConsole watched(machine);
  try {
    runDrill(watched.console, DrillOptions{1.0});
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitStatus, kExitNormal);
  }
  const std::string keys = "Space: new sheet, /: largest sum, Esc: end";
  const std::vector<std::pair<Nanos, std::string>> expected{
      {12s, keys}, {14s, ""}, {16s, keys}, {18s, ""}, {20s, keys}};
  EXPECT_EQ(watched.watching.titles, expected);
}

// Wrong answers, Backspace and the seventh digit.
TEST(DrillRun, WrongBackspaceSeventhDigit) {
  const auto sums = testing::sheetSumsOfSeed1(1);
  TestMachine machine;
  machine.at(0s).type("x");
  machine.at(1s).key(std::string(key_text::kEnter));
  machine.at(2s).type("1234567");
  machine.at(3s).type("9" + std::string(key_text::kBackspace) + testing::thenEnter(std::to_string(sums[0][2])));
  machine.at(4s).type(testing::thenEnter("99"));
  machine.at(5s).key(kEsc).type(testing::thenEnter("a" + std::to_string(sums[0][4])));
  machine.at(7s).pressF1();
  machine.at(8s).key(kEsc);
  expectEndedWithTheScreenKept(machine, runSeed1(machine));
  EXPECT_EQ(glyphs(machine.console(), 2, 11, 13), " 2 ");
  testing::expectGolden("drill_wrong_answers", machine.dump());
}

// Answers typed faster than their tunes fill the note queue; the wait for room
// lets an F1 press in halfway through a right answer's steps.
TEST(DrillRun, F1HalfwayThroughAnAnswer) {
  const auto sums = testing::sheetSumsOfSeed1(1);
  TestMachine machine;
  machine.at(0s).type("x");
  machine.at(1s);
  for (int sum : sums[0])
    machine.type(testing::thenEnter(std::to_string(sum)));
  machine.at(1s + 1ms).pressF1();
  machine.at(20s).key(kEsc);
  expectEndedWithTheScreenKept(machine, runSeed1(machine));
  // Problem 9 was scored and its tune queued, but it has no hearts.
  EXPECT_EQ(glyphs(machine.console(), 2, 11, 13), " 9 ");
  EXPECT_EQ(machine.sound().history().size(), 9u * 4u);
  EXPECT_EQ(glyphs(machine.console(), 15, 68, 69), "\x03\x03");
  EXPECT_EQ(glyphs(machine.console(), 22, 11, 15), "10   ");
  EXPECT_EQ(attributeForeground(machine.console().screen().at(18, 4).attribute), 0);
  testing::expectGolden("drill_stop_mid_answer", machine.dump());
}

// "/" takes a new largest sum, and F1 while typing keeps the value and the prompt.
TEST(DrillRun, SlashThenF1WhileTyping) {
  const auto sums = testing::sheetSumsOfSeed1(1);
  TestMachine machine;
  machine.at(0s).type("x");
  answerAllRight(machine, sums[0], 0s);
  machine.at(14s).type(key_text::kSlash);
  machine.at(15s).type(testing::thenEnter("15"));
  machine.at(17s).pressF1();
  machine.at(18s).type(key_text::kSlash);
  machine.at(19s).type("2");
  machine.at(19s + 500ms).pressF1();
  machine.at(20s).type(testing::thenEnter("0"));
  machine.at(21s).key(kEsc);
  expectEndedWithTheScreenKept(machine, runSeed1(machine));
  EXPECT_EQ(machine.row(25), "BEENTER NEW HIGH VALUE--20" + std::string(54, ' '));
  EXPECT_FALSE(machine.console().screen().cursorVisible);
  testing::expectGolden("drill_new_maximum", machine.dump());
}

// ---------------------------------------------------------------- Ctrl+Break

struct BreakCase {
  const char* what;
  std::function<void(TestMachine&)> script;
  const char* row1;
  Nanos endsAt;  // no tune is playing, so the end comes when the break is acted on
};

// Ctrl+Break ends the program at the next print or key read.
TEST(DrillRun, CtrlBreakAtNextPrintOrRead) {
  const std::string frameTop = "  ╔" + [] {
    std::string s;
    for (int i = 0; i < 71; ++i)
      s += "═";
    return s;
  }() + "╗     ";
  const std::vector<BreakCase> cases{
      {"on the title: the screen goes black before the frame",
       [](TestMachine& m) {
         m.at(1s).pressBreak();
         m.at(2s).type("x");
       },
       nullptr, 2s},
      {"while a problem waits", [](TestMachine& m) { m.at(0s).type("x").at(3s).pressBreak(); }, "frame", 3s},
      {"in SheetDone, taken with the next key",
       [](TestMachine& m) { m.at(0s).type("x").at(2s).pressF1().at(3s).pressBreak().at(9s).type("a"); }, "frame", 9s},
  };
  for (const BreakCase& c : cases) {
    TestMachine machine;
    c.script(machine);
    expectEndedWithTheScreenKept(machine, runSeed1(machine));
    EXPECT_EQ(machine.row(1), c.row1 == nullptr ? std::string(80, ' ') : frameTop) << c.what;
    EXPECT_EQ(machine.clock().now(), c.endsAt) << c.what;
  }
}

}  // namespace
}  // namespace tallywick
