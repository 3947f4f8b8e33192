// The terminal front end as a terminal sees it: the key probe runs in a
// pseudo-terminal, is sent the bytes real terminals send, and its screen is
// read back through libvterm.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "pty_terminal.hpp"

namespace tallywick::e2e {
namespace {

constexpr int kKeyRow = 22;
constexpr int kCountRow = 23;

ProgramStart probe(int rows = 25, int columns = 80) {
  ProgramStart start;
  start.program = TALLYWICK_PROGRAM;
  start.rows = rows;
  start.columns = columns;
  return start;
}

std::string countText(int count) {
  return "keys read: " + std::to_string(count) + " ";
}

// Sends one key's bytes and reads back what the probe says it got.
struct KeyCase {
  const char* name;
  std::string bytes;
  const char* shown;  // the probe's hex of the key text
};

// Each case's bytes must make the probe read exactly one key more, the one shown.
void expectProbeKeys(PtyTerminal& terminal, int& count, const std::vector<KeyCase>& cases) {
  for (const KeyCase& key : cases) {
    terminal.send(key.bytes);
    ++count;
    ASSERT_TRUE(terminal.waitForText(kCountRow, countText(count))) << key.name << "\n" << terminal.screenText();
    EXPECT_EQ(terminal.rowText(kKeyRow).substr(0, 20),
              std::string("key: ") + key.shown + std::string(15 - std::strlen(key.shown), ' '))
        << key.name;
  }
}

class ProbeKeys : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(terminal.waitForText(1, "key probe")) << terminal.screenText(); }

  void expectKeys(const std::vector<KeyCase>& cases) { expectProbeKeys(terminal, count, cases); }

  PtyTerminal terminal{probe()};
  int count = 0;
};

// The decoder's own table is tested without a terminal; these are the cases
// that depend on the terminal: the raw modes (no translation of CR, DEL or
// LF; Ctrl+S, Ctrl+Q, Ctrl+V and Ctrl+\ reach the program as bytes), the
// locale's encoding, and the sequences the terminfo entry names.
TEST_F(ProbeKeys, RawModesPassEveryByte) {
  expectKeys({
      {"line feed", "\n", "0A"},
      {"Enter as CR", "\r", "0D"},
      {"Backspace as DEL", "\x7f", "08"},
      {"Ctrl+S", "\x13", "13"},
      {"Ctrl+Q", "\x11", "11"},
      {"Ctrl+V", "\x16", "16"},
      {"Ctrl+backslash", "\x1c", "1C"},
      {"Ctrl+O", "\x0f", "0F"},
      {"e acute in UTF-8", "\xc3\xa9", "82"},
  });
}

TEST_F(ProbeKeys, TerminfoSequencesDecode) {
  // xterm's entry: kf1, kf13 (Shift+F1), kf2, kcuu1 and khome in the
  // keypad's application form, kdch1, kent. The probe never arms the trap,
  // so F1 arrives as the key 0, 59.
  expectKeys({
      {"F1", "\x1bOP", "00 3B"},
      {"Shift+F1", "\x1b[1;2P", "00 3B"},
      {"F2", "\x1bOQ", "00 3C"},
      {"Up", "\x1bOA", "00 48"},
      {"Home", "\x1bOH", "00 47"},
      {"Delete", "\x1b[3~", "00 53"},
      {"keypad Enter", "\x1bOM", "0D"},
  });
}

// rxvt numbers its function keys its own way: its F13 (Shift+F3) and its
// Ctrl forms ending in '^' must not be taken for F1, nor its F1 forms lost.
TEST(ProbeKeysInRxvt, OnlyF1FormsArePresses) {
  ProgramStart start = probe();
  start.environment.push_back({"TERM", "rxvt"});
  PtyTerminal terminal{start};
  ASSERT_TRUE(terminal.waitForText(1, "key probe")) << terminal.screenText();
  int count = 0;
  expectProbeKeys(terminal, count,
                  {
                      {"F1", "\x1b[11~", "00 3B"},
                      {"Shift+F1", "\x1b[23~", "00 3B"},
                      {"Ctrl+F1", "\x1b[11^", "00 3B"},
                      {"Ctrl+Shift+F1", "\x1b[23^", "00 3B"},
                      {"Alt+F1", "\x1b\x1b[11~", "00 3B"},
                      // Shift+F3, Ctrl+F3 and Ctrl+Shift+F5 mean nothing to the drill: only the digit counts.
                      {"other keys, then 7", "\x1b[25~\x1b[13^\x1b[28^7", "37"},
                  });
}

// tmux sends keypad Enter to a program as a line feed, which the drill
// ignores, unless the program has turned on the keypad's application mode;
// the front end does, so keypad Enter is Enter there too. The probe runs in
// tmux in this terminal, which sends keypad Enter as xterm does in that mode.
TEST(ProbeKeysInTmux, KeypadEnterIsEnter) {
  const std::string socket = "/tmp/tallywick-e2e-tmux-" + std::to_string(::getpid());
  ProgramStart start = probe();
  start.program = "/usr/bin/tmux";
  start.arguments = {"-S", socket,       "-f",     "/dev/null", "new-session", TALLYWICK_PROGRAM,
                     ";",  "set-option", "status", "off"};
  {
    PtyTerminal terminal(start);
    ASSERT_TRUE(terminal.waitForText(1, "key probe")) << terminal.screenText();
    int count = 0;
    expectProbeKeys(terminal, count, {{"keypad Enter", "\x1bOM", "0D"}, {"Enter", "\r", "0D"}});
    terminal.send("q");
    EXPECT_TRUE(terminal.waitForExit().has_value()) << terminal.screenText();
  }
  std::system(("/usr/bin/tmux -S " + socket + " kill-server 2>/dev/null").c_str());
  std::remove(socket.c_str());
}

// The Esc wait runs on the front end's own clock, across reads.
TEST_F(ProbeKeys, EscAloneAfterItsWait) {
  expectKeys({
      {"Alt+x", "\x1bx", "00 2D"},
      {"Esc alone", "\x1b", "1B"},
  });
}

TEST_F(ProbeKeys, SplitAcrossWritesDecodes) {
  terminal.send("\x1b[1;");
  terminal.pump(std::chrono::milliseconds(5));
  expectKeys({{"rest of Shift+F1", "2P", "00 3B"}});
}

TEST(ProbeScreen, Cp437GlyphsAndPcPalette) {
  PtyTerminal terminal(probe());
  ASSERT_TRUE(terminal.waitForText(1, "key probe"));
  struct Glyph {
    int code;
    const char* text;
  } glyphs[] = {{3, "\u2665"},   {1, "\u263a"},   {127, "\u2302"}, {201, "\u2554"}, {205, "\u2550"},
                {219, "\u2588"}, {220, "\u2584"}, {223, "\u2580"}, {65, "A"},       {130, "\u00e9"}};
  for (const Glyph& glyph : glyphs) {
    EXPECT_EQ(terminal.cell(3 + glyph.code / 32, 1 + (glyph.code % 32) * 2).text, glyph.text) << glyph.code;
  }
  const int ansiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int colour = 0; colour < 16; ++colour) {
    const ScreenCell cell = terminal.cell(12, 1 + colour * 2);
    EXPECT_EQ(cell.text, colour == 0 ? " " : "X") << "PC colour " << colour;  // black on black is not seen
    EXPECT_EQ(cell.foreground, ansiOfPc[colour]) << "PC colour " << colour;
    EXPECT_EQ(cell.background, 0) << "PC colour " << colour;
  }
  EXPECT_EQ(terminal.cell(13, 1).foreground, 9);
  EXPECT_EQ(terminal.cell(13, 1).background, 4);
  EXPECT_FALSE(terminal.cursorVisible());
}

TEST(ProbeScreen, AsciiStandInsWithoutUtf8) {
  ProgramStart start = probe();
  start.environment = {{"LANG", "C"}, {"LC_ALL", "C"}};
  PtyTerminal terminal(start);
  ASSERT_TRUE(terminal.waitForText(1, "key probe"));
  EXPECT_EQ(terminal.cell(3, 7).text, "*");  // 3, the heart
  EXPECT_EQ(terminal.cell(3 + 201 / 32, 1 + (201 % 32) * 2).text, "+");
  EXPECT_EQ(terminal.cell(3 + 205 / 32, 1 + (205 % 32) * 2).text, "=");
  EXPECT_EQ(terminal.cell(3 + 219 / 32, 1 + (219 % 32) * 2).text, "#");
}

TEST(ProbeScreen, TooSmallAsksAndKeysWait) {
  PtyTerminal terminal(probe(20, 60));
  ASSERT_TRUE(terminal.waitForText(1, "Please make this terminal at least 80")) << terminal.screenText();
  terminal.send("k");
  terminal.pump(std::chrono::milliseconds(50));
  terminal.resize(25, 80);
  ASSERT_TRUE(terminal.waitForText(1, "key probe")) << terminal.screenText();
  ASSERT_TRUE(terminal.waitForText(kKeyRow, "key: 6B")) << terminal.screenText();
  EXPECT_EQ(terminal.cell(3, 7).text, "\u2665");
  terminal.resize(24, 80);
  ASSERT_TRUE(terminal.waitForText(1, "Please make this terminal")) << terminal.screenText();
  terminal.resize(30, 100);
  ASSERT_TRUE(terminal.waitForText(kKeyRow, "key: 6B")) << terminal.screenText();
}

// Every way the program can end gives the terminal back as it found it and
// leaves the last screen in view, on the normal screen.
struct Ending {
  const char* name;
  std::string keys;
  int signal;  // sent instead of keys when not 0
  bool endsBySignal;
  int status;  // exit status, or the signal that ended it
};

class ProbeEnd : public ::testing::TestWithParam<Ending> {};

TEST_P(ProbeEnd, GivesTerminalBack) {
  const Ending& ending = GetParam();
  PtyTerminal terminal(probe());
  const termios before = terminal.modes();
  ASSERT_TRUE(terminal.waitForText(1, "key probe"));
  EXPECT_TRUE(terminal.onAlternateScreen());
  terminal.send("7");
  ASSERT_TRUE(terminal.waitForText(kKeyRow, "key: 37"));
  EXPECT_FALSE(sameModes(terminal.modes(), before)) << "the probe should have set raw modes";
  if (ending.signal != 0) {
    ::kill(terminal.pid(), ending.signal);
  } else {
    terminal.send(ending.keys);
  }
  const std::optional<int> status = terminal.waitForExit();
  ASSERT_TRUE(status.has_value());
  if (ending.endsBySignal) {
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), ending.status);
  } else {
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), ending.status);
  }
  EXPECT_TRUE(sameModes(terminal.modes(), before));
  EXPECT_FALSE(terminal.onAlternateScreen());
  EXPECT_TRUE(terminal.cursorVisible());
  const std::string screen = terminal.screenText();
  EXPECT_NE(screen.find("key probe"), std::string::npos) << screen;
  EXPECT_NE(screen.find("keys read:"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u2665"), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(Each, ProbeEnd,
                         ::testing::Values(Ending{"Quit", "q", 0, false, 0}, Ending{"CtrlC", "\x03", 0, false, 0},
                                           Ending{"Fatal", "e", 0, false, 5}, Ending{"Abort", "a", 0, true, SIGABRT},
                                           Ending{"Term", "", SIGTERM, true, SIGTERM},
                                           Ending{"Hup", "", SIGHUP, true, SIGHUP},
                                           Ending{"Int", "", SIGINT, true, SIGINT}),
                         [](const ::testing::TestParamInfo<Ending>& param) { return std::string(param.param.name); });

// Stopped and continued from outside (kill -STOP, then fg): the full-screen
// page is entered again only after it was left, so the cursor the start
// saved, where the prompt comes back at the end, is never saved over.
TEST(ProbeStop, FromOutsideAndBack) {
  PtyTerminal terminal(probe());
  ASSERT_TRUE(terminal.waitForText(1, "key probe"));
  ::kill(terminal.pid(), SIGSTOP);
  ::kill(terminal.pid(), SIGCONT);
  terminal.send("7");
  ASSERT_TRUE(terminal.waitForText(kKeyRow, "key: 37")) << "the probe reads keys again";
  terminal.send("q");
  ASSERT_TRUE(terminal.waitForExit().has_value());
  int depth = 0;
  int deepest = 0;
  const std::string& output = terminal.output();
  for (std::size_t at = output.find("\x1b[?1049"); at != std::string::npos; at = output.find("\x1b[?1049", at + 1)) {
    depth += output[at + 7] == 'h' ? 1 : -1;
    deepest = std::max(deepest, depth);
  }
  EXPECT_EQ(deepest, 1) << "the full-screen page entered twice without leaving";
  EXPECT_EQ(depth, 0);
  EXPECT_FALSE(terminal.onAlternateScreen());
}

// Started by a launcher that ignores stops, in a job of its own: Ctrl+Z
// leaves it running, as it would any program there, instead of stopping it
// where nobody would continue it.
TEST(ProbeStop, IgnoredStopsStayIgnored) {
  ProgramStart start = probe();
  start.arguments = {"-c", "set -m; trap '' TSTP; \"$0\"", start.program};
  start.program = "/bin/sh";
  PtyTerminal terminal(start);
  ASSERT_TRUE(terminal.waitForText(1, "key probe"));
  terminal.send("\x1a");
  terminal.send("7");
  EXPECT_TRUE(terminal.waitForText(kKeyRow, "key: 37")) << "Ctrl+Z stopped it";
  terminal.send("q");
  EXPECT_TRUE(terminal.waitForExit().has_value());
}

TEST(ProbeEndings, FatalErrorLineStays) {
  PtyTerminal terminal(probe());
  ASSERT_TRUE(terminal.waitForText(1, "key probe"));
  terminal.send("e");
  ASSERT_TRUE(terminal.waitForExit().has_value());
  EXPECT_NE(terminal.screenText().find("Error 5  at pgm-ctr: 1 "), std::string::npos) << terminal.screenText();
}

// Where the terminal has a title, the program's title is shown there; the
// title found is kept on the terminal's stack first and taken back at the end.
TEST(ProbeTitle, ShownAndPutBack) {
  PtyTerminal terminal(probe());
  ASSERT_TRUE(terminal.waitForText(1, "key probe"));
  EXPECT_EQ(terminal.output().find("\x1b]2;"), std::string::npos) << "no title before the program sets one";
  terminal.send("t");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.title() == "probe title"; })) << terminal.title();
  terminal.send("T");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.title() == "Tallywick"; })) << terminal.title();
  terminal.send("q");
  ASSERT_TRUE(terminal.waitForExit().has_value());
  const std::string& output = terminal.output();
  const std::size_t saved = output.find("\x1b[22;0t");
  const std::size_t firstTitle = output.find("\x1b]2;probe title\x07");
  const std::size_t putBack = output.rfind("\x1b[23;0t");
  ASSERT_NE(saved, std::string::npos);
  ASSERT_NE(putBack, std::string::npos);
  EXPECT_LT(saved, firstTitle);
  EXPECT_GT(putBack, output.rfind("\x1b]2;Tallywick\x07"));
  EXPECT_EQ(output.find("\x1b[22;0t", saved + 1), std::string::npos) << "the old title is kept once";
}

TEST(ProbeStart, NoTerminalOneLineStatus2) {
  const std::string errors = ::testing::TempDir() + "probe_errors.txt";
  const std::string command = std::string("'") + TALLYWICK_PROGRAM + "' </dev/null >/dev/null 2>'" + errors + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream file(errors);
  std::stringstream text;
  text << file.rdbuf();
  const std::string message = text.str();
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

}  // namespace
}  // namespace tallywick::e2e
