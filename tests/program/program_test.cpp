// The program as a user starts it: its options, the ways it refuses to start,
// and what it says on standard error when it ends with an error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pty_terminal.hpp"

namespace {

using namespace tallywick::e2e;

struct Outcome {
  int status = -1;
  std::string output;  // what `redirections` leave in the pipe
};

// Standard input is never a terminal here, so the drill itself cannot start;
// a program that waits anyway is stopped (status 124) rather than hang the test.
// `environment`: NAME=VALUE settings for the program.
Outcome runProgram(const std::string& arguments, const std::string& redirections = "2>&1",
                   const std::string& environment = "") {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + environment + " timeout 10 " +
                              TALLYWICK_PROGRAM + " " + arguments + " </dev/null " + redirections;
  FILE* pipe = ::popen(command.c_str(), "r");
  Outcome outcome;
  if (pipe == nullptr) return outcome;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
    outcome.output += buffer.data();
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file of this test process's own: ctest runs several at once.
std::string scratchFile() {
  static int made = 0;
  return ::testing::TempDir() + "tallywick_errors_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
}

// Standard error into the file `ShellRun::errors` names.
constexpr const char* kErrorsToFile = "2>\"$1\"";

// A program started in a pseudo-terminal by a shell, with `redirections`
// applied.
struct ShellRun {
  std::string errors = scratchFile();
  PtyTerminal terminal;

  ShellRun(const std::string& program, const std::string& arguments, const std::string& redirections,
           std::vector<std::pair<std::string, std::string>> environment = {})
      : terminal(ProgramStart{.program = "/bin/sh",
                              .arguments = {"-c",
                                            "exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \"$0\" " +
                                                arguments + " " + redirections,
                                            program, errors},
                              .environment = std::move(environment)}) {}

  ~ShellRun() { std::remove(errors.c_str()); }

  int status() {
    const std::optional<int> status = terminal.waitForExit();
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }
};

TEST(Program, HelpAndVersion) {
  const Outcome version = runProgram("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "tallywick " TALLYWICK_VERSION "\n");

  const Outcome help = runProgram("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("usage: tallywick", 0), 0u) << help.output;
  for (const char* mention : {"--seed N", "--window", "--terminal", "F1", "Esc"}) {
    EXPECT_NE(help.output.find(mention), std::string::npos) << mention;
  }
}

TEST(Program, UnwritableOutputIsStatus1) {
  for (const char* arguments : {"--help", "--version"}) {
    // Standard error to the pipe, then standard output to the full device.
    const Outcome full = runProgram(arguments, "2>&1 >/dev/full");
    EXPECT_EQ(full.status, 1) << arguments;
    EXPECT_EQ(full.output, "tallywick: cannot write to standard output: No space left on device\n") << arguments;
  }
}

// Its reader gone, as in `tallywick --help | true` when true ends first.
TEST(Program, ClosedPipeIsStatus1) {
  for (const char* argument : {"--help", "--version"}) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGPIPE, SIG_DFL);  // as a shell leaves it
      ::dup2(pipeEnds[1], STDOUT_FILENO);
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDERR_FILENO);
      ::execl(TALLYWICK_PROGRAM, TALLYWICK_PROGRAM, argument, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << argument << ": ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << argument;
  }
}

TEST(Program, BadOptionThenTheUsage) {
  const struct {
    const char* arguments;
    const char* error;
  } cases[] = {
      {"--bogus", "--bogus: unknown option"},
      {"--seed abc", "--seed abc: not a number"},
      {"--terminal --window", "--terminal and --window: only one of them"},
      {"--print a.pdf --sheets -1", "--sheets -1: from 1 to 1000 sheets"},
      {"--child --practice", "--child: a child's name cannot begin with \"-\" (it would read as an option)"},
      {"--child '  '", "--child: a child's name cannot be blank"},
  };
  // The usage is the head of --help, up to its first empty line.
  const std::string help = runProgram("--help", "2>/dev/null").output;
  const std::string usage = help.substr(0, help.find("\n\n") + 1);
  ASSERT_EQ(usage.rfind("usage: tallywick", 0), 0u) << help;
  for (const auto& c : cases) {
    const Outcome outcome = runProgram(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.arguments;
    EXPECT_EQ(outcome.output, std::string("tallywick: ") + c.error + "\n" + usage) << c.arguments;
  }
}

// A print from a later sheet of a seed says how to make the same pages again.
TEST(Program, PrintsFromTheFirstSheetAsked) {
  const std::string folder = scratchFile();
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string file = folder + "/sheets.svg";
  const Outcome outcome = runProgram("--print " + file + " --seed 5 --first-sheet 3 --no-key", "2>&1");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("(--seed 5 --first-sheet 3 makes them again)"), std::string::npos) << outcome.output;
  std::remove(file.c_str());
  ::rmdir(folder.c_str());
}

// An export merged into this computer's history: its answers once, however
// often it is imported, a file that cannot be read refused, and the child
// then among the children kept.
TEST(Program, ImportCsvKeepsEachAnswerOnce) {
  const std::string folder = scratchFile();
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string state = "XDG_STATE_HOME=" + folder;
  const std::string header =
      "child,started,seed,sheet,largest_sum,problem,first,second,typed,right,seconds,clock_stopped,practice,score,"
      "time,ended\r\n";
  const std::string row = "Ada,2027-01-04T17:05:09+01:00,77,1,10,1,3,4,7,1,1.5,0,0,,,esc\r\n";
  std::ofstream(folder + "/ada.csv", std::ios::binary) << header << row;
  const struct {
    const char* arguments;
    int status;
    std::string output;
  } steps[] = {
      {"--import-csv ada.csv", 0,
       "ada.csv: 1 row taken, 0 skipped (0 already kept, 0 not readable). New sheets of Ada.\n"},
      {"--import-csv ada.csv", 0, "ada.csv: 0 rows taken, 1 skipped (1 already kept, 0 not readable).\n"},
      {"--import-csv gone.csv", 1,
       "tallywick: gone.csv was not imported: no such file, or not readable. Nothing kept was changed.\n"},
      {"--history-csv --child Ada", 0, header + row},
      {"--children", 0, "Children kept, with their sheets and last day:\n  Ada: 1 sheet, last on 2027-01-04\n"},
  };
  for (const auto& step : steps) {
    const Outcome outcome = runProgram(step.arguments, "2>&1", "-C " + folder + " " + state);
    EXPECT_EQ(outcome.status, step.status) << step.arguments;
    EXPECT_EQ(outcome.output, step.output) << step.arguments;
  }
  std::filesystem::remove_all(folder);
}

TEST(Program, NoTerminalSaysWhichStream) {
  const struct {
    const char* arguments;
    const char* redirections;
    const char* error;
  } cases[] = {
      {"", "</dev/null", "standard input is not a terminal, and there is no display for a window (see --help)"},
      {"--terminal", "</dev/null", "standard input is not a terminal (try --window)"},
      {"--terminal", ">/dev/null", "standard output is not a terminal (try --window)"},
      {"--seed 1", "</dev/null >/dev/null",
       "standard input and standard output are not a terminal, and there is no display for a window (see --help)"},
      {"--window", "", "no display for the window (DISPLAY or WAYLAND_DISPLAY is not set)"},
  };
  for (const auto& c : cases) {
    ShellRun run(TALLYWICK_PROGRAM, c.arguments, c.redirections + std::string(" ") + kErrorsToFile);
    EXPECT_EQ(run.status(), 2) << c.arguments << " " << c.redirections;
    EXPECT_EQ(fileText(run.errors), std::string("tallywick: ") + c.error + "\n")
        << c.arguments << " " << c.redirections;
  }
}

// In a terminal whose type the program cannot look up, it says what is
// missing and does not start.
TEST(Program, TerminalTypeMissingOrUnknown) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> environment;
    const char* arguments;
    const char* error;
  } cases[] = {
      {"TERM unset",
       {},
       "-u TERM " TALLYWICK_PROGRAM " --terminal",
       "TERM is not set, so the terminal's type is not known"},
      {"TERM empty",
       {{"TERM", ""}},
       TALLYWICK_PROGRAM " --terminal",
       "TERM is not set, so the terminal's type is not known"},
      {"TERM unknown",
       {{"TERM", "no-such-terminal"}},
       TALLYWICK_PROGRAM " --terminal",
       "the terminal type \"no-such-terminal\" is not known here"},
  };
  for (const auto& c : cases) {
    ShellRun run("/usr/bin/env", c.arguments, kErrorsToFile, c.environment);
    EXPECT_EQ(run.status(), 2) << c.what;
    EXPECT_EQ(fileText(run.errors), std::string("tallywick: ") + c.error + "\n") << c.what;
  }
}

// Runs the failing drill to its failure in the terminal; the screen, the
// status and standard error are left for the test to read.
int failInTerminal(ShellRun& run) {
  const termios before = run.terminal.modes();
  EXPECT_TRUE(run.terminal.waitForText(3, "a drill that fails"));
  run.terminal.send("x");
  const int status = run.status();
  const termios after = run.terminal.modes();
  // The terminal was given back before anything was written after the screen.
  EXPECT_EQ(after.c_lflag & (ECHO | ICANON), before.c_lflag & (ECHO | ICANON));
  EXPECT_TRUE(run.terminal.cursorVisible());
  return status;
}

TEST(Program, FatalErrorLineOnStderrToo) {
  ShellRun run(TALLYWICK_FAILING_DRILL, "--terminal", kErrorsToFile, {{"TALLYWICK_FAILURE", "fatal"}});
  EXPECT_EQ(failInTerminal(run), 5);
  EXPECT_NE(run.terminal.screenText().find("Error 5  at pgm-ctr: 1"), std::string::npos) << run.terminal.screenText();
  EXPECT_EQ(fileText(run.errors), "tallywick: Error 5  at pgm-ctr: 1\n");
}

TEST(Program, UnexpectedErrorIsStatus70) {
  const struct {
    const char* failure;
    const char* line;
  } cases[] = {
      {"exception", "tallywick: unexpected error: the test drill's own failure\n"},
      {"unknown", "tallywick: unexpected error of an unknown kind\n"},
      {"return", "tallywick: the drill ended without its end\n"},
  };
  for (const auto& c : cases) {
    ShellRun run(TALLYWICK_FAILING_DRILL, "--terminal", kErrorsToFile, {{"TALLYWICK_FAILURE", c.failure}});
    EXPECT_EQ(failInTerminal(run), 70) << c.failure;
    EXPECT_EQ(fileText(run.errors), c.line) << c.failure;
  }
}

}  // namespace
