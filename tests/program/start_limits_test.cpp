// The built program started under limits a grown-up's shell or a service
// manager may set: a stack too small for it is refused with one line and
// status 2 before anything reaches the terminal; a window that cannot get
// the memory or the thread it needs says so and ends with status 2, never as
// an unexpected error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "pty_terminal.hpp"
#include "support/real_time.hpp"
#include "x_session.hpp"

namespace tallywick::e2e {
namespace {

// A sanitizer's shadow memory does not fit a limit on the address space.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The program run by a shell that first sets `limit` (ulimit's own words).
ProgramStart limitedDrill(const std::string& limit, const std::string& display) {
  ProgramStart start;
  start.program = "/bin/sh";
  start.arguments = {"-c", "ulimit " + limit + " && exec \"$0\" --" + display + " --seed 1", TALLYWICK_PROGRAM};
  start.environment = {{"SDL_AUDIODRIVER", "dummy"}};
  return start;
}

std::string describe(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

struct StackCase {
  const char* name;
  const char* limit;
  const char* display;
  bool runs;
};

class StackLimit : public ::testing::TestWithParam<StackCase> {};

TEST_P(StackLimit, TooSmallIsRefusedBeforeTheTerminal) {
  const StackCase& c = GetParam();
  PtyTerminal terminal(limitedDrill(c.limit, c.display));
  const termios before = terminal.modes();
  if (c.runs) {
    EXPECT_TRUE(terminal.waitForText(kTitleRow, kTitleText)) << terminal.screenText();
    return;
  }
  const std::optional<int> status = terminal.waitForExit();
  ASSERT_TRUE(status.has_value()) << terminal.screenText();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << describe(*status);
  // Only the line: not a byte of the terminal's own strings before it.
  const std::string kb = std::string(c.limit).substr(3);
  EXPECT_EQ(terminal.output(), "tallywick: cannot start: the stack limit of " + kb +
                                   " KB is too small to run on (it needs 256 KB; see ulimit -s)\r\n");
  EXPECT_TRUE(sameModes(terminal.modes(), before));
}

INSTANTIATE_TEST_SUITE_P(Each, StackLimit,
                         ::testing::Values(StackCase{"Stack64", "-s 64", "terminal", false},
                                           StackCase{"Stack200", "-s 200", "terminal", false},
                                           StackCase{"Stack64Window", "-s 64", "window", false},
                                           StackCase{"Stack256", "-s 256", "terminal", true},
                                           StackCase{"StackUnlimited", "-s unlimited", "terminal", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// 16 MB of address space: SDL and its libraries leave no room for all of
// them to be mapped, for the sound's thread, or for the window's own picture,
// whichever the machine runs out of first. (The window runs in about 28 MB.)
TEST(AddressSpaceLimit, WindowSaysItLacksMemory) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer build reserves more address space than the limit";
  if (!testing::programInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian's xvfb package)";
  const testing::VirtualDisplay display(1024, 768);
  const std::filesystem::path folder = testing::scratchFolder("tallywick-limits");
  const std::filesystem::path errors = folder / "errors";
  const std::string command =
      display.environment() + " SDL_AUDIODRIVER=dummy timeout 10 /bin/sh -c 'ulimit -v 16384 && exec " +
      std::string(TALLYWICK_PROGRAM) + " --window --seed 1' </dev/null >/dev/null 2>" + errors.string();
  const int status = std::system(command.c_str());
  std::ifstream in(errors);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << describe(status) << ": " << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "not one line: " << text;
  EXPECT_EQ(text.find("unexpected"), std::string::npos) << text;
  const bool saysMemory = text.find("not enough memory") != std::string::npos ||
                          text.find("Out of memory") != std::string::npos ||
                          text.find("failed to map segment") != std::string::npos;
  EXPECT_TRUE(saysMemory) << text;
}

}  // namespace
}  // namespace tallywick::e2e
