#include "console/terminal/terminfo_padding.hpp"

#include <curses.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <term.h>
#include <unistd.h>

#include <string>

#include "console/terminal/terminal_description.hpp"

namespace tallywick {
namespace {

// Each test reads descriptions afresh; the program reads one for its whole run.
void forgetDescription() {
  del_curterm(cur_term);
}

TEST(Padding, DelayMarkersAreTakenOut) {
  struct Case {
    const char* capability;
    const char* sent;
  } cases[] = {
      {"\x1b[5;10H$<5>", "\x1b[5;10H"},
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"\x1b[m\017$<2>", "\x1b[m\017"},
      {"$<2>\x1b[1m$<3>", "\x1b[1m"},
      {"a$<2.5>b", "ab"},
      {"a$<.5>b", "ab"},
      {"a$<5*>b", "ab"},
      {"a$<5/>b", "ab"},
      {"a$<5*/>b$<5/*>c", "abc"},
      {"\x1b[?5h$<100/>\x1b[?5l", "\x1b[?5h\x1b[?5l"},
      // Not delays: what looks almost like one is sent as it stands.
      {"cost $5", "cost $5"},
      {"$<>", "$<>"},
      {"$<.>", "$<.>"},
      {"$<x>", "$<x>"},
      {"$<5", "$<5"},
      {"$<5x>", "$<5x>"},
      {"$<5.5.5>", "$<5.5.5>"},
      {"$$<5>", "$"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(withoutPadding(c.capability), c.sent) << c.capability;
}

// Every string taken from the real descriptions goes out without markers.
// vt100 and vt102 carry them in cup, sgr0, clear, bold and blink.
TEST(Padding, NoneReachesTheTerminalStrings) {
  struct Case {
    const char* term;
    const char* clear;
  } cases[] = {{"vt100", "\x1b[H\x1b[J"}, {"vt102", "\x1b[H\x1b[J"}, {"xterm-256color", "\x1b[H\x1b[2J"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    ::setenv("TERM", c.term, 1);
    const TerminalStrings strings = loadTerminalStrings(STDOUT_FILENO, TerminalCharset::Utf8);
    EXPECT_EQ(strings.clearAll, c.clear);
    EXPECT_EQ(strings.moveTo[0], "\x1b[1;1H");
    EXPECT_EQ(strings.moveTo[ScreenImage::cellIndex(5, 10)], "\x1b[5;10H");
    std::vector<std::string> all = strings.moveTo;
    all.insert(all.end(), strings.setForeground.begin(), strings.setForeground.end());
    all.insert(all.end(), strings.setBackground.begin(), strings.setBackground.end());
    all.insert(all.end(), {strings.resetLook, strings.bold, strings.blink, strings.hideCursor, strings.showCursor,
                           strings.clearAll, strings.enterFullScreen, strings.leaveFullScreen});
    for (const std::string& sent : all)
      EXPECT_EQ(sent.find("$<"), std::string::npos) << sent;
    forgetDescription();
  }
}

// Strings and flags looked up by name, as the title's are.
TEST(Padding, NoneInStringsLookedUpByName) {
  ::setenv("TERM", "vt100", 1);
  loadTerminalStrings(STDOUT_FILENO, TerminalCharset::Utf8);
  EXPECT_EQ(terminfoString("el"), "\x1b[K");
  EXPECT_EQ(terminfoString("tsl"), "");
  EXPECT_FALSE(terminfoFlag("XT"));
  forgetDescription();
  ::setenv("TERM", "xterm-256color", 1);
  loadTerminalStrings(STDOUT_FILENO, TerminalCharset::Utf8);
  EXPECT_EQ(terminfoString("el"), "\x1b[K");
  EXPECT_TRUE(terminfoFlag("XT"));
  forgetDescription();
}

}  // namespace
}  // namespace tallywick
