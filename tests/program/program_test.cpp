// The program as a user starts it, before any screen: its options, and the
// ways it refuses to start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Standard input is never a terminal here, so the drill itself cannot start;
// a program that waits anyway is stopped (status 124) rather than hang the test.
Outcome runProgram(const std::string& arguments, const std::string& environment = "") {
  const std::string command = environment + " timeout 10 " + TALLYWICK_PROGRAM + " " + arguments + " </dev/null 2>&1";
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

int lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Options, VersionAndHelpSucceed) {
  const Outcome version = runProgram("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("tallywick ", 0), 0u) << version.output;

  const Outcome help = runProgram("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* mention : {"--seed N", "--window", "--terminal", "F1", "Esc"}) {
    EXPECT_NE(help.output.find(mention), std::string::npos) << mention;
  }
}

TEST(Options, AnythingElseIsAUsageLineAndStatus2) {
  for (const char* arguments : {"--bogus", "extra", "--seed", "--seed x", "--seed 1x", "--seed="}) {
    const Outcome outcome = runProgram(arguments);
    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_EQ(outcome.output.rfind("usage: tallywick", 0), 0u) << arguments << ": " << outcome.output;
    EXPECT_EQ(lines(outcome.output), 1) << arguments;
  }
}

TEST(Options, WithoutATerminalOrADisplayItSaysSoOnOneLine) {
  const struct {
    const char* arguments;
    const char* mention;
  } cases[] = {
      {"", "terminal"},
      {"--seed 1", "terminal"},
      {"--terminal", "terminal"},
      {"--window", "display"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = runProgram(c.arguments, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(outcome.status, 2) << c.arguments;
    EXPECT_EQ(lines(outcome.output), 1) << c.arguments << ": " << outcome.output;
    EXPECT_NE(outcome.output.find(c.mention), std::string::npos) << c.arguments << ": " << outcome.output;
  }
}

}  // namespace
