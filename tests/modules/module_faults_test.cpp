// The built program beside a module cut short, as a copy that did not
// finish leaves it: in the terminal the drill goes on silently and says after
// its end why there was no sound; in a window it cannot start, and says so on
// one line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pty_terminal.hpp"
#include "support/real_time.hpp"

namespace tallywick::e2e {
namespace {

namespace fs = std::filesystem;

// Well inside the module's mapped code, which the loader would read.
constexpr std::uintmax_t kCut = 30000;

// A copy of the program with its module cut short beside it, where the
// program looks first.
struct ProgramWithCutModule {
  fs::path folder = testing::scratchFolder("tallywick-cut");
  fs::path program = folder / "tallywick";
  fs::path module = folder / "tallywick-sdl.so";
  ProgramWithCutModule() {
    fs::copy_file(TALLYWICK_PROGRAM, program);
    fs::copy_file(TALLYWICK_SDL_MODULE, module);
    fs::resize_file(module, kCut);
  }
  ~ProgramWithCutModule() { fs::remove_all(folder); }
};

std::string describe(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

TEST(CutModule, TerminalDrillGoesOnSilently) {
  const ProgramWithCutModule cut;
  ProgramStart start = seededDrill(cut.program.string());
  // SDL's audio named: the terminal's tunes go through the SDL module.
  start.environment = {{"SDL_AUDIODRIVER", "dummy"}};
  PtyTerminal terminal(start);
  ASSERT_TRUE(terminal.waitForText(kTitleRow, kTitleText)) << terminal.screenText();
  // Seed 1's first problem is 2 + 2: the right answer's tune is the first
  // note, which loads the module; then a wrong answer's tune.
  terminal.send("x");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(4, 4).text == "\u2588"; })) << terminal.screenText();
  terminal.send("4\r");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.rowText(2).find("SCORE= 1") != std::string::npos; }))
      << terminal.screenText();
  terminal.send("0\r");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.screenText().find("wrong") != std::string::npos; }))
      << terminal.screenText();
  terminal.send("\x1bOP");
  terminal.pump(std::chrono::milliseconds(100));
  terminal.send("\x1b");
  const std::optional<int> status = terminal.waitForExit();
  ASSERT_TRUE(status.has_value()) << terminal.screenText();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status);
  EXPECT_FALSE(terminal.onAlternateScreen());
  const std::string said =
      "tallywick: the sound module could not be loaded, so the drill was silent: " + cut.module.string() +
      " is cut short (" + std::to_string(kCut) + " bytes";
  // The line may wrap at 80 columns: it is looked for in the bytes written.
  EXPECT_NE(terminal.output().find(said), std::string::npos) << terminal.screenText();
}

TEST(CutModule, WindowCannotStart) {
  const ProgramWithCutModule cut;
  const fs::path errors = cut.folder / "errors";
  const std::string command =
      "DISPLAY=:0 " + cut.program.string() + " --window </dev/null >/dev/null 2>" + errors.string();
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << describe(status);
  std::ifstream in(errors);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string start =
      "tallywick: the window needs tallywick-sdl.so, which cannot be loaded: " + cut.module.string() +
      " is cut short (" + std::to_string(kCut) + " bytes";
  EXPECT_EQ(text.rfind(start, 0), 0u) << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "not one line: " << text;
}

}  // namespace
}  // namespace tallywick::e2e
