// The built program in a pseudo-terminal, and the terminal misbehaving: it
// goes away under the program (hang-up), with and without the hang-up signal
// getting through; it is resized again and again while a sheet is drawn; it
// stops being read; it is sent signals of every kind that ends a program, a
// flood of Esc bytes, and Ctrl+C while tunes are queued.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pty_terminal.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Only ends a test that would otherwise hang; it measures nothing.
constexpr auto kPatience = 10s;

// The program on a pseudo-terminal of its own, read as raw bytes: enough to
// see that it has started, before the terminal is taken away.
class HangUpRig {
 public:
  explicit HangUpRig(bool blockHangUpSignal) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      if (blockHangUpSignal) {
        // As a shell's nohup-like wrapper might leave it: the signal never
        // arrives, so only the reads can tell that the terminal has gone.
        sigset_t hangUp;
        sigemptyset(&hangUp);
        sigaddset(&hangUp, SIGHUP);
        sigprocmask(SIG_BLOCK, &hangUp, nullptr);
      }
      ::execl(TALLYWICK_PROGRAM, TALLYWICK_PROGRAM, "--terminal", "--seed", "1", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~HangUpRig() {
    closeTerminal();
    if (!status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  HangUpRig(const HangUpRig&) = delete;
  HangUpRig& operator=(const HangUpRig&) = delete;

  bool waitForOutput(const std::string& text) {
    const auto deadline = SteadyClock::now() + kPatience;
    while (SteadyClock::now() < deadline) {
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 50) > 0) {
        char buffer[4096];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(got));
        if (output_.find(text) != std::string::npos) return true;
      }
    }
    return false;
  }
  void send(std::string_view bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }
  void closeTerminal() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // The wait status once the program has ended; nothing if it is still
  // running after the patience.
  std::optional<int> waitForEnd() {
    const auto deadline = SteadyClock::now() + kPatience;
    while (SteadyClock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return status;
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
  std::optional<int> status_;
};

std::string describe(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

struct HangUpCase {
  const char* name;
  bool blockHangUpSignal;
  bool duringSheet;  // else on the title screen
};

class HangUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUp, EndsByItself) {
  const HangUpCase& c = GetParam();
  HangUpRig rig(c.blockHangUpSignal);
  ASSERT_TRUE(rig.waitForOutput("HIT ANY KEY")) << "the title never showed";
  if (c.duringSheet) {
    rig.send("4");
    ASSERT_TRUE(rig.waitForOutput("SCORE=")) << "the sheet never showed";
  }
  rig.closeTerminal();

  const std::optional<int> status = rig.waitForEnd();
  ASSERT_TRUE(status.has_value()) << "the program went on running after its terminal had gone";
  if (c.blockHangUpSignal) {
    // Nothing but the reads told it: it ends as by the display closing.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status);
  } else {
    // The hang-up signal ends it as the signal would, after the terminal's
    // modes were put back; or it saw the end of its input first.
    const bool byHangUp = WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP;
    const bool byItself = WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    EXPECT_TRUE(byHangUp || byItself) << describe(*status);
  }
}

INSTANTIATE_TEST_SUITE_P(Each, HangUp,
                         ::testing::Values(HangUpCase{"SignalOnTitle", false, false},
                                           HangUpCase{"SignalOnSheet", false, true},
                                           HangUpCase{"ReadsOnTitle", true, false},
                                           HangUpCase{"ReadsOnSheet", true, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// The screen as the terminal shows it, but for the clock's digits, which
// depend on how long the run took.
std::string screenWithoutClock(const e2e::PtyTerminal& terminal) {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    std::string line = terminal.rowText(row);
    if (const std::size_t at = line.find("TIME="); at != std::string::npos) line.replace(at, 9, "TIME=????");
    for (int column = 1; column <= 80; ++column) {
      const e2e::ScreenCell cell = terminal.cell(row, column);
      line += ' ' + std::to_string(cell.foreground) + '/' + std::to_string(cell.background);
    }
    text += line + '\n';
  }
  return text;
}

e2e::ProgramStart drillStart() {
  return e2e::seededDrill(TALLYWICK_PROGRAM);
}

// The first sheet of seed 1 with its first answer typed, as an undisturbed
// run shows it.
std::string undisturbedSheet() {
  e2e::PtyTerminal terminal(drillStart());
  EXPECT_TRUE(terminal.waitForText(20, "HIT ANY KEY"));
  terminal.send("4");
  EXPECT_TRUE(terminal.waitForText(8, "4")) << terminal.screenText();
  terminal.pump(300ms);
  return screenWithoutClock(terminal);
}

TEST(TerminalResize, BurstLeavesRightScreen) {
  const std::string expected = undisturbedSheet();

  e2e::PtyTerminal terminal(drillStart());
  ASSERT_TRUE(terminal.waitForText(20, "HIT ANY KEY"));
  // The key starts the drawing of the sheet; the sizes change under it,
  // larger, too small and back, while it is drawn and after, with the
  // program's output read in between so that each size is seen.
  terminal.send("4");
  const int sizes[][2] = {{30, 100}, {20, 60}, {25, 80}, {24, 79}, {40, 132}, {10, 40}, {26, 81}};
  for (int round = 0; round < 12; ++round) {
    for (const auto& size : sizes) {
      terminal.resize(size[0], size[1]);
      terminal.pump(std::chrono::milliseconds(round % 3));
    }
    ::kill(terminal.pid(), SIGWINCH);
  }
  terminal.resize(25, 80);

  const bool settled = terminal.waitUntil([&] { return screenWithoutClock(terminal) == expected; });
  EXPECT_TRUE(settled) << "expected:\n" << expected << "shown:\n" << screenWithoutClock(terminal);
}

// A drill in a pty, on its first sheet, with the modes it found kept.
struct SheetRun {
  SheetRun() {
    before = terminal.modes();
    EXPECT_TRUE(terminal.waitForText(20, "HIT ANY KEY")) << terminal.screenText();
    terminal.send("x");  // a key answering ignores
    started = terminal.waitUntil([&] { return terminal.cell(4, 4).text == "\u2588"; });
    EXPECT_TRUE(started) << terminal.screenText();
  }

  // The terminal as the program found it, with its last sheet in view.
  void expectTerminalGivenBack() {
    EXPECT_TRUE(e2e::sameModes(terminal.modes(), before)) << "the terminal was left in raw mode";
    EXPECT_FALSE(terminal.onAlternateScreen());
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cell(1, 3).text, "\u2554") << terminal.screenText();
    EXPECT_NE(terminal.rowText(2).find("SCORE="), std::string::npos) << terminal.screenText();
  }

  e2e::PtyTerminal terminal{drillStart()};
  termios before{};
  bool started = false;
};

// A signal by its name; the realtime ones are counted from SIGRTMIN or back
// from SIGRTMAX, whose numbers are known only at run time.
struct SignalCase {
  const char* name;
  int signalNumber;
  enum { Fixed, FromRtMin, FromRtMax } base = Fixed;

  int number() const {
    if (base == FromRtMin) return SIGRTMIN + signalNumber;
    if (base == FromRtMax) return SIGRTMAX - signalNumber;
    return signalNumber;
  }
};

class SignalEnd : public ::testing::TestWithParam<SignalCase> {};

// However the signal is meant, it must not leave the terminal raw: the
// program ends as the signal's default would, after giving the terminal back.
TEST_P(SignalEnd, TerminalBack) {
  const int signalNumber = GetParam().number();
  SheetRun run;
  ASSERT_TRUE(run.started);
  ::kill(run.terminal.pid(), signalNumber);
  const std::optional<int> status = run.terminal.waitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signalNumber) << describe(*status);
  run.expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Each, SignalEnd,
                         ::testing::Values(SignalCase{"Pipe", SIGPIPE}, SignalCase{"Usr1", SIGUSR1},
                                           SignalCase{"Usr2", SIGUSR2}, SignalCase{"Alarm", SIGALRM},
                                           SignalCase{"VirtualAlarm", SIGVTALRM}, SignalCase{"Prof", SIGPROF},
                                           SignalCase{"CpuLimit", SIGXCPU}, SignalCase{"FileLimit", SIGXFSZ},
                                           SignalCase{"StackFlt", SIGSTKFLT}, SignalCase{"Power", SIGPWR},
                                           SignalCase{"Io", SIGIO}, SignalCase{"Quit", SIGQUIT},
                                           SignalCase{"RtMin", 0, SignalCase::FromRtMin},
                                           SignalCase{"RtMax", 0, SignalCase::FromRtMax}),
                         [](const auto& param) { return std::string(param.param.name); });

// Two endings close together while nobody reads the terminal: the program is
// kept repainting until its writes block, then two ending signals come half a
// millisecond apart. The second must wait for the first one's restore.
struct OverlapCase {
  const char* name;
  int first;
  int second;
  bool readerReturns;  // else the terminal is never read again
};

class Overlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(Overlap, TerminalBack) {
  const OverlapCase& c = GetParam();
  SheetRun run;
  ASSERT_TRUE(run.started);
  const pid_t pid = run.terminal.pid();
  // Every SIGWINCH repaints the whole sheet, and none of it is read.
  for (int repaint = 0; repaint < 200; ++repaint) {
    ::kill(pid, SIGWINCH);
    std::this_thread::sleep_for(1ms);
  }
  std::this_thread::sleep_for(50ms);
  ::kill(pid, c.first);
  std::this_thread::sleep_for(500us);
  ::kill(pid, c.second);

  std::optional<int> status;
  if (c.readerReturns) {
    std::this_thread::sleep_for(100ms);
    status = run.terminal.waitForExit();
  } else {
    status = run.terminal.waitForExitUnread();
  }
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_TRUE(WIFSIGNALED(*status) && (WTERMSIG(*status) == c.first || WTERMSIG(*status) == c.second))
      << describe(*status);
  if (c.readerReturns) {
    run.expectTerminalGivenBack();
  } else {
    // Nothing more could be written, but the modes are the terminal's own.
    EXPECT_TRUE(e2e::sameModes(run.terminal.modes(), run.before)) << "the terminal was left in raw mode";
  }
}

INSTANTIATE_TEST_SUITE_P(Two, Overlap,
                         ::testing::Values(OverlapCase{"TermInt", SIGTERM, SIGINT, true},
                                           OverlapCase{"TermHup", SIGTERM, SIGHUP, true},
                                           OverlapCase{"HupTerm", SIGHUP, SIGTERM, true},
                                           OverlapCase{"TermIntUnread", SIGTERM, SIGINT, false},
                                           OverlapCase{"TermHupUnread", SIGTERM, SIGHUP, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A stuck Esc key or a paste gone wrong: 16 MB of Esc bytes. They are taken
// in pieces and what the key queue cannot hold is dropped, so the program's
// memory stays small, and it still answers keys afterwards.
TEST(InputFlood, EscBytesKeepMemorySmall) {
  constexpr long kMostPeakKb = 64 * 1024;
  SheetRun run;
  ASSERT_TRUE(run.started);
  const std::string piece(64 * 1024, '\x1b');
  for (int sent = 0; sent < 256; ++sent)
    run.terminal.send(piece);
  // Esc is no answer: the first problem still waits, and takes a digit typed
  // after the Esc wait (sooner it would be Alt+4).
  run.terminal.pump(200ms);
  run.terminal.send("4");
  ASSERT_TRUE(run.terminal.waitUntil([&] { return run.terminal.cell(8, 12).text == "4"; }))
      << run.terminal.screenText();
  const std::optional<long> peak = run.terminal.peakMemoryKb();
  ASSERT_TRUE(peak.has_value());
  EXPECT_LT(*peak, kMostPeakKb) << "peak resident memory " << *peak << " kB";
}

// The number a problem's place shows: the digits of columns `from` to `to`.
int numberAt(const e2e::PtyTerminal& terminal, int row, int from, int to) {
  int value = 0;
  for (int column = from; column <= to; ++column) {
    const std::string text = terminal.cell(row, column).text;
    if (text.size() == 1 && std::isdigit(static_cast<unsigned char>(text[0])) != 0)
      value = value * 10 + (text[0] - '0');
  }
  return value;
}

// The right answers of the first `count` problems, read off the sheet.
std::string rightAnswers(const e2e::PtyTerminal& terminal, int count) {
  std::string answers;
  for (int problem = 0; problem < count; ++problem) {
    const int row = 5 + 7 * (problem / 4);
    const int anchor = 11 + 18 * (problem % 4);
    const int sum =
        numberAt(terminal, row, anchor - 1, anchor + 3) + numberAt(terminal, row + 1, anchor - 1, anchor + 3);
    answers += std::to_string(sum) + "\r";
  }
  return answers;
}

struct BreakCase {
  const char* name;
  int answers;
  int scoreBeforeBreak;
};

class BreakTunes : public ::testing::TestWithParam<BreakCase> {};

// Every right answer queues a tune of about a second. Ctrl+C silences them
// and ends at once: while the next problem waits with six tunes queued, and
// while the twelve answers still wait for room in the queue of 32 notes.
// The limit is a correctness check on the end, generous for a slow build:
// what is queued would take seconds.
TEST_P(BreakTunes, EndsAtOnce) {
  constexpr auto kAtOnce = 500ms;
  const BreakCase& c = GetParam();
  SheetRun run;
  ASSERT_TRUE(run.started);
  run.terminal.send(rightAnswers(run.terminal, c.answers));
  ASSERT_TRUE(run.terminal.waitUntil([&] { return numberAt(run.terminal, 2, 11, 13) >= c.scoreBeforeBreak; }))
      << run.terminal.screenText();
  const auto sent = SteadyClock::now();
  run.terminal.send("\x03");
  const std::optional<int> status = run.terminal.waitForExit();
  const auto took = SteadyClock::now() - sent;
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status);
  EXPECT_LT(took, kAtOnce) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  run.expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Queued, BreakTunes,
                         ::testing::Values(BreakCase{"SixTunes", 6, 6}, BreakCase{"QueueFull", 12, 9}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tallywick
