/*
 * Checks the window title from both ends: the bytes titleBytes makes of hand-written TitleStrings,
 * and the strings loadTitleStrings finds in real terminfo entries. Nothing is written to a
 * terminal, but the entries named in the second test must be installed.
 */
#include "console/terminal/terminal_title.hpp"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#undef lines
#undef columns

namespace tallywick {
namespace {

TEST(TerminalTitle, BytesOfATitle) {
  const TitleStrings xterm{"\x1b]2;", "\x07", "\x1b[22;0t", "\x1b[23;0t", ""};
  struct Case {
    const char* name;
    TitleStrings strings;
    std::string title;
    std::string bytes;
  };
  // The controls case is split into pieces because a hex escape takes in every hex digit after it:
  // "\x07b" would be the one character 0x7b.
  const Case cases[] = {
      {"a title", xterm, "Space: new sheet", "\x1b]2;Space: new sheet\x07"},
      {"the program's own", xterm, "", "\x1b]2;Tallywick\x07"},
      {"controls left out", xterm,
       "a\x07"
       "b\x1b"
       "c\n",
       "\x1b]2;abc\x07"},
      {"beyond ASCII left out", xterm, "\x82t\xff", "\x1b]2;t\x07"},
      {"status line strings", TitleStrings{"\x1b]0;", "\x07", "", "", "\x1b]0;\x07"}, "Esc: end",
       "\x1b]0;Esc: end\x07"},
      {"no title", TitleStrings{}, "Esc: end", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(titleBytes(c.strings, c.title), c.bytes) << c.name;
}

// What each kind of description offers: xterm's sequence and stack where it
// says it is xterm-like, the status line where it has one, nothing else.
TEST(TerminalTitle, FromTheDescription) {
  struct Case {
    const char* term;
    bool canSet;
    bool keepsTheOld;
  };
  const Case cases[] = {
      {"xterm-256color", true, true},
      {"tmux-256color", true, false},
      {"vt100", false, false},
      {"linux", false, false},
  };
  for (const Case& c : cases) {
    int status = 0;
    // With a status pointer given, setupterm returns an error for an unknown type instead of
    // ending the test program.
    ASSERT_EQ(setupterm(c.term, -1, &status), OK) << c.term;
    const TitleStrings strings = loadTitleStrings();
    // The checks below still read the strings, so they must not point into the description freed
    // here.
    del_curterm(cur_term);  // each description is read afresh
    EXPECT_EQ(!strings.start.empty(), c.canSet) << c.term;
    EXPECT_EQ(!strings.end.empty(), c.canSet) << c.term;
    EXPECT_EQ(!strings.save.empty() && !strings.restore.empty(), c.keepsTheOld) << c.term;
    // Only tmux-256color gets here: with no old title to bring back, there must be a way to blank
    // it.
    if (c.canSet && !c.keepsTheOld) {
      EXPECT_FALSE(strings.clear.empty()) << c.term;
    }
  }
}

}  // namespace
}  // namespace tallywick
