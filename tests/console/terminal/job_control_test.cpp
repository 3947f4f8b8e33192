// The drill as a job of a shell with job control (a small one of the tests'
// own, in a pseudo-terminal): stopped by Ctrl+Z, by SIGSTOP from outside, or
// by the terminal itself when started in the background (as under timeout),
// it ends at once on `kill %1` (the signal and then a continue) without
// writing to the terminal, which is the shell's by then: the shell sets
// TOSTOP, so any such write would stop the drill again. Brought back to the
// foreground and then ended by a signal, it gives the terminal back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "pty_terminal.hpp"

namespace tallywick::e2e {
namespace {

enum class Stop { CtrlZ, FromOutside, StartedInBackground };

struct JobCase {
  const char* name;
  Stop stop;
  int signalNumber;
};

ProgramStart jobOfShell(const std::string& action, int signalNumber, Stop stop) {
  ProgramStart start = seededDrill(TALLYWICK_PROGRAM);
  start.arguments.insert(start.arguments.begin(),
                         {action, std::to_string(signalNumber),
                          stop == Stop::StartedInBackground ? "background" : "foreground", start.program});
  start.program = TALLYWICK_JOB_CONTROL_SHELL;
  return start;
}

// What the shell said after `from`, the first time it is there.
std::optional<std::string> lineAfter(const PtyTerminal& terminal, const std::string& from) {
  const std::string& output = terminal.output();
  const std::size_t at = output.find(from);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t end = output.find('\r', at);
  if (end == std::string::npos) return std::nullopt;
  return output.substr(at + from.size(), end - at - from.size());
}

pid_t jobOf(PtyTerminal& terminal) {
  EXPECT_TRUE(terminal.waitUntil([&] { return lineAfter(terminal, "job ").has_value(); }));
  return std::atoi(lineAfter(terminal, "job ").value_or("0").c_str());
}

// Stops the drill as `stop` says, once it has shown its title where it can.
void stopJob(PtyTerminal& terminal, pid_t job, Stop stop) {
  if (stop == Stop::StartedInBackground) return;
  ASSERT_TRUE(terminal.waitForText(kTitleRow, kTitleText)) << terminal.screenText();
  if (stop == Stop::CtrlZ) {
    terminal.send("\x1a");
  } else {
    ::kill(job, SIGSTOP);
  }
}

class KilledJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(KilledJob, EndsAtOnceWithoutWriting) {
  const JobCase& c = GetParam();
  PtyTerminal terminal(jobOfShell("kill", c.signalNumber, c.stop));
  const pid_t job = jobOf(terminal);
  ASSERT_GT(job, 0) << terminal.output();
  stopJob(terminal, job, c.stop);
  const std::string stopped = "stopped by ";
  ASSERT_TRUE(terminal.waitUntil([&] { return lineAfter(terminal, stopped).has_value(); })) << terminal.output();
  const std::string ended = "ended by signal " + std::to_string(c.signalNumber);
  ASSERT_TRUE(terminal.waitUntil([&] {
    const std::string& output = terminal.output();
    return output.find("ended ") != std::string::npos || output.find("stopped again") != std::string::npos ||
           output.find("still running") != std::string::npos;
  })) << terminal.output();
  const std::string& output = terminal.output();
  EXPECT_NE(output.find(ended), std::string::npos) << output.substr(output.find(stopped));
  // Between the shell's two lines nothing of the drill's.
  const std::size_t afterStop = output.find('\n', output.find(stopped)) + 1;
  EXPECT_EQ(output.find_first_not_of("\r\n", afterStop), output.find("ended", afterStop)) << output.substr(afterStop);
}

INSTANTIATE_TEST_SUITE_P(Each, KilledJob,
                         ::testing::Values(JobCase{"CtrlZTerm", Stop::CtrlZ, SIGTERM},
                                           JobCase{"CtrlZHup", Stop::CtrlZ, SIGHUP},
                                           JobCase{"CtrlZInt", Stop::CtrlZ, SIGINT},
                                           JobCase{"StopTerm", Stop::FromOutside, SIGTERM},
                                           JobCase{"StopHup", Stop::FromOutside, SIGHUP},
                                           JobCase{"BackgroundTerm", Stop::StartedInBackground, SIGTERM},
                                           JobCase{"BackgroundInt", Stop::StartedInBackground, SIGINT}),
                         [](const auto& param) { return std::string(param.param.name); });

class ForegroundAgain : public ::testing::TestWithParam<JobCase> {};

// `fg` and then the signal: the terminal is the drill's again, so it gives
// back the modes it found and leaves its screen in view.
TEST_P(ForegroundAgain, TerminalBack) {
  const JobCase& c = GetParam();
  PtyTerminal terminal(jobOfShell("fg", 0, c.stop));
  const termios shellModes = terminal.modes();  // before the drill has started
  const pid_t job = jobOf(terminal);
  ASSERT_GT(job, 0) << terminal.output();
  stopJob(terminal, job, c.stop);
  ASSERT_TRUE(terminal.waitUntil([&] { return lineAfter(terminal, "stopped by ").has_value(); })) << terminal.output();
  // Repainted in the foreground: the stop left the full-screen page, and the
  // title is there again.
  ASSERT_TRUE(terminal.waitUntil([&] {
    return terminal.onAlternateScreen() && terminal.rowText(kTitleRow).find(kTitleText) != std::string::npos;
  })) << terminal.screenText();
  ::kill(job, c.signalNumber);
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.output().find("\nshell") != std::string::npos; }))
      << terminal.output();
  EXPECT_NE(terminal.output().find("ended by signal " + std::to_string(c.signalNumber)), std::string::npos)
      << terminal.output();
  EXPECT_TRUE(sameModes(terminal.modes(), shellModes)) << "the terminal was left in raw mode";
  EXPECT_FALSE(terminal.onAlternateScreen());
  EXPECT_TRUE(terminal.cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Each, ForegroundAgain,
                         ::testing::Values(JobCase{"CtrlZTerm", Stop::CtrlZ, SIGTERM},
                                           JobCase{"StopHup", Stop::FromOutside, SIGHUP},
                                           JobCase{"BackgroundInt", Stop::StartedInBackground, SIGINT}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tallywick::e2e
