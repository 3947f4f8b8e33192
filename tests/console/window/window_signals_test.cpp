// The program in its window on a virtual X server, ended by the signals a
// shell or a desktop sends: each ends it as the signal does, 128 + N in the
// shell's terms, as in the terminal; SDL's wish to turn SIGINT and SIGTERM
// into a close of the window (status 0) is not taken, even where the
// environment asks SDL for it.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "x_session.hpp"

namespace tallywick {
namespace {

using std::chrono::milliseconds;

struct WindowSignalCase {
  const char* name;
  int signalNumber;
  std::vector<std::string> environment;
};

class WindowSignal : public ::testing::TestWithParam<WindowSignalCase> {};

TEST_P(WindowSignal, EndsAsTheSignal) {
  if (!testing::programInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian's xvfb package)";
  if (!testing::programInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian's xdotool package)";
  const WindowSignalCase& c = GetParam();
  const testing::VirtualDisplay display(1024, 768);
  std::vector<std::string> environment = {display.environment(), "SDL_AUDIODRIVER=dummy",
                                          "ASAN_OPTIONS=detect_leaks=0"};
  environment.insert(environment.end(), c.environment.begin(), c.environment.end());
  const pid_t program = testing::startProcess({TALLYWICK_PROGRAM, "--window", "--seed", "1"}, environment);
  const bool shown = testing::runCommand({"xdotool", "search", "--sync", "--name", "^Tallywick$"},
                                         {display.environment()}, milliseconds(10000))
                         .has_value();
  if (!shown) testing::stopProcess(program);
  ASSERT_TRUE(shown) << "no window named Tallywick";
  ASSERT_EQ(::kill(program, c.signalNumber), 0);
  const std::optional<int> status = testing::waitForExit(program, milliseconds(5000));
  if (!status) testing::stopProcess(program);
  EXPECT_EQ(status, std::optional<int>(128 + c.signalNumber)) << "nullopt: the program did not end";
}

INSTANTIATE_TEST_SUITE_P(Each, WindowSignal,
                         ::testing::Values(WindowSignalCase{"Term", SIGTERM, {}}, WindowSignalCase{"Int", SIGINT, {}},
                                           WindowSignalCase{"Hup", SIGHUP, {}}, WindowSignalCase{"Usr1", SIGUSR1, {}},
                                           WindowSignalCase{"TermSdlAsked", SIGTERM, {"SDL_NO_SIGNAL_HANDLERS=0"}},
                                           WindowSignalCase{"IntSdlAsked", SIGINT, {"SDL_NO_SIGNAL_HANDLERS=0"}}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tallywick
