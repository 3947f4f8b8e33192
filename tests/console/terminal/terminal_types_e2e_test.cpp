// The drill in the terminals people have: every terminal type that passes the
// start checks draws what xterm draws, whatever its description says about
// delays and colours, and the locale variables alone decide whether the frame
// is drawn in Unicode. The screens are read back through libvterm.
#include <gtest/gtest.h>

#include "pty_terminal.hpp"

namespace tallywick::e2e {
namespace {

const char* const kFullBlock = "\u2588";
const char* const kHeart = "\u2665";
const char* const kFrameCorner = "\u2554";

ProgramStart drillIn(const std::string& term, std::vector<std::pair<std::string, std::string>> environment = {}) {
  ProgramStart start = seededDrill(TALLYWICK_PROGRAM);
  start.environment = std::move(environment);
  start.environment.emplace_back("TERM", term);
  return start;
}

// The header's clock counts real seconds, which two runs need not share: its
// digits, after "TIME=" in columns 49 to 53, are left out.
constexpr int kClockDigitsColumn = 54;

std::string withoutClock(PtyTerminal& terminal) {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (row != 2 || column < kClockDigitsColumn) text += terminal.cell(row, column).text;
    }
    text += "\n";
  }
  return text;
}

struct Screens {
  std::string title;
  std::string sheet;  // the first problem answered, the highlight moved on
};

// Runs the drill to its second problem, taking the screens on the way.
void drawScreens(PtyTerminal& terminal, Screens& screens) {
  ASSERT_TRUE(terminal.waitForText(kTitleRow, kTitleText)) << terminal.screenText();
  screens.title = terminal.screenText();
  terminal.send("x");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(4, 4).text == kFullBlock; })) << terminal.screenText();
  terminal.send("4\r");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(4, 22).text == kFullBlock; })) << terminal.screenText();
  screens.sheet = withoutClock(terminal);
}

TEST(TerminalTypes, AllDrawWhatXtermDraws) {
  PtyTerminal xterm(drillIn("xterm-256color"));
  Screens expected;
  ASSERT_NO_FATAL_FAILURE(drawScreens(xterm, expected));
  EXPECT_EQ(xterm.cell(8, 14).text, kHeart);
  EXPECT_EQ(xterm.cell(1, 3).text, kFrameCorner);
  // vt100 and vt102 ask for delays in almost every string; linux and vt220
  // have no separate full-screen page; vt100, vt102 and vt220 no colours.
  for (const char* term : {"vt100", "vt102", "vt220", "linux", "screen", "tmux-256color", "xterm", "ansi"}) {
    SCOPED_TRACE(term);
    PtyTerminal terminal(drillIn(term));
    Screens screens;
    ASSERT_NO_FATAL_FAILURE(drawScreens(terminal, screens));
    EXPECT_EQ(screens.title, expected.title);
    EXPECT_EQ(screens.sheet, expected.sheet);
  }
}

// The drill erases a highlight by drawing its blocks again in black, which a
// terminal without colours would show as they were.
TEST(TerminalTypes, Vt220ErasesTheHighlight) {
  PtyTerminal terminal(drillIn("vt220"));
  Screens screens;
  ASSERT_NO_FATAL_FAILURE(drawScreens(terminal, screens));
  // The second box's frame is there, the first box's is gone.
  for (const auto& [row, column] : {std::pair{4, 22}, {4, 38}, {9, 22}, {9, 38}, {6, 22}, {6, 38}})
    EXPECT_EQ(terminal.cell(row, column).text, kFullBlock) << row << ", " << column;
  for (const auto& [row, column] : {std::pair{4, 4}, {4, 20}, {9, 4}, {9, 20}, {6, 4}, {6, 20}, {4, 12}, {9, 12}})
    EXPECT_EQ(terminal.cell(row, column).text, " ") << row << ", " << column;
  EXPECT_EQ(terminal.cell(8, 14).text, kHeart);
}

// This machine has no en_US.UTF-8 locale: the name alone says the terminal
// speaks UTF-8. An empty LC_ALL counts as not set.
TEST(Locale, MissingUtf8LocaleDrawsUnicode) {
  PtyTerminal terminal(drillIn("xterm-256color", {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}));
  Screens screens;
  ASSERT_NO_FATAL_FAILURE(drawScreens(terminal, screens));
  EXPECT_EQ(terminal.cell(1, 3).text, kFrameCorner);
  EXPECT_EQ(terminal.cell(8, 14).text, kHeart);
}

TEST(Locale, NoUtf8NameDrawsAscii) {
  for (const auto& [lcAll, lang] : {std::pair{"C", "en_US.UTF-8"}, {"", "C"}, {"POSIX", ""}}) {
    SCOPED_TRACE(std::string("LC_ALL=") + lcAll + " LANG=" + lang);
    PtyTerminal terminal(drillIn("xterm-256color", {{"LC_ALL", lcAll}, {"LANG", lang}}));
    ASSERT_TRUE(terminal.waitForText(kTitleRow, kTitleText)) << terminal.screenText();
    terminal.send("x");
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(4, 4).text == "#"; })) << terminal.screenText();
    EXPECT_EQ(terminal.cell(1, 3).text, "+");
    EXPECT_EQ(terminal.cell(1, 4).text, "=");
  }
}

}  // namespace
}  // namespace tallywick::e2e
