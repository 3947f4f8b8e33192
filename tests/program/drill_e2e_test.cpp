// The drill as a child meets it: the built program in a pseudo-terminal of
// 80 x 25, keys sent as a terminal sends them, the screen read back through
// libvterm. "--seed 1" makes the first sheet 2 + 2, 8 + 2, 4 + 4, 9 + 1, ...
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>

#include "pty_terminal.hpp"

namespace tallywick::e2e {
namespace {

constexpr int kAnsiRed = 1;
constexpr int kAnsiBlue = 4;
constexpr int kAnsiYellow = 11;  // PC 14, bright brown

const char* const kHeart = "\u2665";

ProgramStart drill(int rows = 25, int columns = 80) {
  ProgramStart start = seededDrill(TALLYWICK_PROGRAM);
  start.rows = rows;
  start.columns = columns;
  return start;
}

class Drill : public ::testing::Test {
 protected:
  void SetUp() override {
    before = terminal.modes();
    ASSERT_TRUE(terminal.waitForText(kTitleRow, kTitleText)) << terminal.screenText();
  }

  // Leaves the title with a key that answering ignores, and waits until the
  // first problem is highlighted.
  void startFirstSheet() {
    terminal.send("x");
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(4, 4).text == "\u2588"; })) << terminal.screenText();
  }

  // The program ended with status 0, the terminal as it was, the last sheet
  // in view with its frame.
  void expectEndedWithTheTerminalBack() {
    const std::optional<int> status = terminal.waitForExit();
    ASSERT_TRUE(status.has_value()) << terminal.screenText();
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(sameModes(terminal.modes(), before));
    EXPECT_FALSE(terminal.onAlternateScreen());
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cell(1, 3).text, "\u2554");
    EXPECT_EQ(terminal.cell(1, 3).foreground, kAnsiRed);
  }

  PtyTerminal terminal{drill()};
  termios before{};
};

TEST_F(Drill, TheTitleIsYellowOnBlack) {
  EXPECT_NE(terminal.rowText(6).find("             by Quimbleton"), std::string::npos);
  EXPECT_NE(terminal.rowText(13).find("F1 = Stop Clock"), std::string::npos);
  EXPECT_NE(terminal.rowText(20).find("HIT ANY KEY TO CONTINUE......"), std::string::npos);
  EXPECT_EQ(terminal.cell(5, 10).text, "W");
  EXPECT_EQ(terminal.cell(5, 10).foreground, kAnsiYellow);
  EXPECT_EQ(terminal.cell(5, 10).background, 0);
  EXPECT_FALSE(terminal.cursorVisible());
}

TEST_F(Drill, FirstSheetInARedFrame) {
  startFirstSheet();
  EXPECT_EQ(terminal.cell(1, 3).text, "\u2554");
  EXPECT_EQ(terminal.cell(1, 3).foreground, kAnsiRed);
  EXPECT_EQ(terminal.cell(10, 21).text, "\u256c");
  EXPECT_EQ(terminal.cell(24, 75).text, "\u255d");
  EXPECT_NE(terminal.rowText(2).find("SCORE= 0"), std::string::npos);
  EXPECT_EQ(terminal.cell(2, 5).foreground, kAnsiYellow);
  // Problems 1 to 4: 2 + 2, 8 + 2, 4 + 4, 9 + 1; problem 7: 0 + 7.
  struct Problem {
    int row, anchor;
    const char* first;
    const char* second;
  } problems[] = {{5, 11, "2", "2"}, {5, 29, "8", "2"}, {5, 47, "4", "4"}, {5, 65, "9", "1"}, {12, 47, "0", "7"}};
  for (const Problem& p : problems) {
    EXPECT_EQ(terminal.cell(p.row, p.anchor + 1).text, p.first) << p.anchor;
    EXPECT_EQ(terminal.cell(p.row + 1, p.anchor - 2).text, "+") << p.anchor;
    EXPECT_EQ(terminal.cell(p.row + 1, p.anchor + 1).text, p.second) << p.anchor;
    EXPECT_EQ(terminal.cell(p.row, p.anchor + 1).foreground, kAnsiYellow) << p.anchor;
  }
  // The blue block frame marks problem 1.
  EXPECT_EQ(terminal.cell(4, 4).foreground, kAnsiBlue);
  EXPECT_EQ(terminal.cell(9, 20).text, "\u2588");
}

TEST_F(Drill, RightAndWrongAnswers) {
  startFirstSheet();
  terminal.send("4");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(8, 12).text == "4"; })) << terminal.screenText();
  terminal.send("\r");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(8, 14).text == kHeart; })) << terminal.screenText();
  EXPECT_EQ(terminal.cell(8, 15).text, kHeart);
  EXPECT_EQ(terminal.cell(8, 14).foreground, kAnsiRed);
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(2, 12).text == "1"; })) << terminal.screenText();
  // Problem 2 is 8 + 2: answered 3, corrected with Backspace to 5.
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(4, 22).text == "\u2588"; })) << terminal.screenText();
  terminal.send(
      "3\x7f"
      "5\r");
  ASSERT_TRUE(terminal.waitForText(8, "wrong")) << terminal.screenText();
  std::string mark;
  for (int column = 26; column <= 30; ++column)
    mark += terminal.cell(8, column).text;
  EXPECT_EQ(mark, "wrong");
  ASSERT_TRUE(terminal.waitForText(9, "its  10")) << terminal.screenText();
  EXPECT_EQ(terminal.cell(9, 30).text, "0");
  EXPECT_EQ(terminal.cell(2, 12).text, "1");
}

TEST_F(Drill, F1ThenSpaceStartsANewSheet) {
  startFirstSheet();
  terminal.send("4\r");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(8, 14).text == kHeart; })) << terminal.screenText();
  terminal.send("\x1bOP");  // F1 as xterm sends it
  // The keys of the moment are in the terminal's title.
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.title() == "Space: new sheet, /: largest sum, Esc: end"; }))
      << terminal.title();
  terminal.send(" ");
  // The new sheet starts with a blanked first box and the score back at 0.
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(8, 14).text == " " && terminal.cell(2, 12).text == "0"; }))
      << terminal.screenText();
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(4, 4).text == "\u2588"; })) << terminal.screenText();
  EXPECT_EQ(terminal.title(), "Tallywick");
  // The stopped sheet did not count: row 25 shows no records.
  EXPECT_EQ(terminal.rowText(25).find_first_not_of(' '), std::string::npos) << terminal.rowText(25);
}

TEST_F(Drill, EscEndsWithStatus0) {
  startFirstSheet();
  terminal.send("4\r");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(8, 14).text == kHeart; })) << terminal.screenText();
  terminal.send("\x1b[1;2P");  // Shift+F1 stops the clock too
  terminal.pump(std::chrono::milliseconds(100));
  terminal.send("\x1b");
  expectEndedWithTheTerminalBack();
  // The last sheet, now on the normal screen, with its hearts.
  EXPECT_EQ(terminal.cell(8, 14).text, kHeart);
  EXPECT_NE(terminal.rowText(2).find("SCORE= 1"), std::string::npos) << terminal.screenText();
}

TEST_F(Drill, CtrlCEndsAtOnceWithStatus0) {
  startFirstSheet();
  terminal.send("\x03");
  expectEndedWithTheTerminalBack();
}

TEST(DrillSize, TooSmallWaitsForRoom) {
  PtyTerminal terminal(drill(24, 80));
  ASSERT_TRUE(terminal.waitForText(1, "Please make this terminal at least 80 columns by 25 rows"))
      << terminal.screenText();
  EXPECT_EQ(terminal.screenText().find("Welcome"), std::string::npos);
  terminal.resize(25, 80);
  ASSERT_TRUE(terminal.waitForText(kTitleRow, kTitleText)) << terminal.screenText();
}

// The rows of the screen as one text, each run of blanks one space.
std::string wordsOnScreen(const PtyTerminal& terminal, int rows) {
  std::string words;
  for (int row = 1; row <= rows; ++row) {
    for (const char c : terminal.rowText(row) + " ") {
      if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
    }
  }
  while (!words.empty() && words.back() == ' ')
    words.pop_back();
  return words;
}

struct RequestCase {
  const char* name;
  int rows;
  int columns;
  bool display;
};

class Enlarge : public ::testing::TestWithParam<RequestCase> {};

// Every word of the request is on the screen, whole, however narrow the
// terminal, and it says how to make room (and, with a display, that the
// window needs no terminal).
TEST_P(Enlarge, ShowsAll) {
  const RequestCase& c = GetParam();
  ProgramStart start = drill(c.rows, c.columns);
  start.environment = {{"DISPLAY", c.display ? ":0" : ""}, {"WAYLAND_DISPLAY", ""}};
  PtyTerminal terminal(start);
  std::string expected = "Please make this terminal at least 80 columns by 25 rows (it is " +
                         std::to_string(c.columns) + " by " + std::to_string(c.rows) +
                         "): enlarge its window, or make its font smaller.";
  if (c.display) expected += " Or run tallywick --window, which opens a window of its own and needs no terminal.";
  const bool shown = terminal.waitUntil([&] { return wordsOnScreen(terminal, c.rows) == expected; });
  EXPECT_TRUE(shown) << terminal.screenText();
}

INSTANTIATE_TEST_SUITE_P(Size, Enlarge,
                         ::testing::Values(RequestCase{"Narrow", 25, 40, false},
                                           RequestCase{"NarrowDisplay", 25, 40, true},
                                           RequestCase{"Vt100", 24, 80, false},
                                           RequestCase{"Vt100Display", 24, 80, true},
                                           RequestCase{"Tiny", 24, 20, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// A pasted answer ends in CR LF: that is one Enter, so only its own problem
// is judged, and the next one waits for its answer.
TEST_F(Drill, PastedLineEndIsOneEnter) {
  startFirstSheet();
  terminal.send("7\r\n");  // 2 + 2 is not 7
  ASSERT_TRUE(terminal.waitForText(8, "wrong")) << terminal.screenText();
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(4, 22).text == "\u2588"; })) << terminal.screenText();
  terminal.send("10\r");  // 8 + 2
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(8, 32).text == kHeart; })) << terminal.screenText();
  std::string secondMark;
  for (int column = 26; column <= 30; ++column)
    secondMark += terminal.cell(8, column).text;
  EXPECT_NE(secondMark, "wrong") << terminal.screenText();
  EXPECT_NE(terminal.rowText(2).find("SCORE= 1"), std::string::npos) << terminal.screenText();
}

}  // namespace
}  // namespace tallywick::e2e
