// The program in its window on a virtual X server: keys typed through XTEST
// as a keyboard would, the screen read back from the server's framebuffer
// and compared, cell by cell, with what the drill shows on the test machine.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>
#include <utility>

#include "console/picture/psf_font.hpp"
#include "console/window/window_icon.hpp"
#include "drill/controller.hpp"
#include "sheet/grid_frame.hpp"
#include "support/test_machine.hpp"
#include "x_session.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::milliseconds;
using testing::TestMachine;
using Clock = std::chrono::steady_clock;

// The PC palette, as in the renderer's test.
constexpr std::array<std::uint32_t, 16> kPc = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr double kSeed = 1;
// The longest a sheet's clock can have run by a screenshot in this test.
constexpr int kLongestSeconds = 20;

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// ------------------------------------------------------------ expected screens

ScreenImage drillScreen(const std::function<void(TestMachine&)>& script, Nanos idle) {
  TestMachine machine(10h, idle);
  script(machine);
  try {
    machine.run([](Console& console) { runDrill(console, DrillOptions{kSeed}); });
  } catch (const testing::ScriptExhausted&) {
  }
  return machine.frontEnd().lastPresented();
}

std::vector<ScreenImage> titleScreens() {
  return {drillScreen([](TestMachine&) {}, 1s)};
}

// The clock reads whole seconds rounded from the timer's ticks, so a sheet
// looked at half a second past a whole one may show either neighbour, and a
// second can be missed. Each screen is therefore taken near the whole second
// itself, well away from either edge of its rounding.

// The first sheet, its clock at every second it can show.
std::vector<ScreenImage> sheetScreens() {
  std::vector<ScreenImage> screens;
  for (int s = 0; s <= kLongestSeconds; ++s) {
    screens.push_back(drillScreen([](TestMachine& m) { m.at(1s).type("x"); }, std::chrono::seconds(s)));
  }
  return screens;
}

// The first sheet after F1, stopped at every second it can show. F1 comes a
// little after the sheet's key: at the same moment it would come before
// the stop key is armed.
std::vector<ScreenImage> stoppedScreens() {
  std::vector<ScreenImage> screens;
  for (int s = 0; s <= kLongestSeconds; ++s) {
    screens.push_back(drillScreen(
        [s](TestMachine& m) { m.at(1s).type("x").at(1s + std::chrono::seconds(s) + 250ms).pressF1(); }, 2s));
  }
  return screens;
}

// The number in the sheet's clock field, or -1 when there is none.
int clockShown(const ScreenImage& screen) {
  int value = -1;
  for (int column = kClockField.column + 1; column <= kScreenColumns; ++column) {
    const std::uint8_t glyph = screen.at(kClockField.row, column).glyph;
    if (glyph < '0' || glyph > '9') break;
    value = std::max(value, 0) * 10 + (glyph - '0');
  }
  return value;
}

std::vector<int> clocksShown(const std::vector<ScreenImage>& screens) {
  std::vector<int> clocks;
  for (const ScreenImage& screen : screens)
    clocks.push_back(clockShown(screen));
  return clocks;
}

std::vector<int> everySecond() {
  std::vector<int> seconds;
  for (int s = 0; s <= kLongestSeconds; ++s)
    seconds.push_back(s);
  return seconds;
}

// ------------------------------------------------------------ reading the window

struct Difference {
  int row = 0;
  int column = 0;
  Cell expected;
  int wrongPixels = 0;
  std::uint32_t oneSeen = 0;
};

struct Comparison {
  int differingCells = 0;
  std::vector<Difference> first;  // the first few, for the report
};

// The colour of a cell's pixel (x, y), sampled at the middle of its enlarged block.
std::uint32_t cellPixel(const testing::Screenshot& shot, const Geometry& window, int row, int column, int x, int y) {
  const int scale = std::min(window.width / 640, window.height / 400);
  const int left = window.x + (window.width - 640 * scale) / 2;
  const int top = window.y + (window.height - 400 * scale) / 2;
  return shot.at(left + ((column - 1) * 8 + x) * scale + scale / 2, top + ((row - 1) * 16 + y) * scale + scale / 2);
}

std::uint32_t foregroundOf(Cell cell) {
  return kPc[static_cast<std::size_t>(attributeForeground(cell.attribute))];
}
std::uint32_t backgroundOf(Cell cell) {
  return kPc[static_cast<std::size_t>(attributeBackground(cell.attribute))];
}

// Every pixel of every cell against the expected glyph in its colours.
Comparison compareCells(const testing::Screenshot& shot, const Geometry& window, const ScreenImage& expected,
                        const GlyphFont& font) {
  Comparison result;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell = expected.at(row, column);
      Difference d{row, column, cell, 0, 0};
      for (int y = 0; y < 16; ++y) {
        const std::uint8_t bits = font.rows[static_cast<std::size_t>(cell.glyph * 16 + y)];
        for (int x = 0; x < 8; ++x) {
          const std::uint32_t want = ((bits >> (7 - x)) & 1) != 0 ? foregroundOf(cell) : backgroundOf(cell);
          const std::uint32_t got = cellPixel(shot, window, row, column, x, y);
          if (got != want && d.wrongPixels++ == 0) d.oneSeen = got;
        }
      }
      if (d.wrongPixels == 0) continue;
      if (++result.differingCells <= 5) result.first.push_back(d);
    }
  }
  return result;
}

// The glyph whose bitmap best fits a cell's pixels, split into those of the
// expected background and the rest: what the window shows instead.
std::string glyphSeen(const testing::Screenshot& shot, const Geometry& window, const Difference& d,
                      const GlyphFont& font) {
  int best = 0;
  int bestOff = 129;
  for (int glyph = 0; glyph < 256; ++glyph) {
    int off = 0;
    for (int y = 0; y < 16; ++y) {
      const std::uint8_t bits = font.rows[static_cast<std::size_t>(glyph * 16 + y)];
      for (int x = 0; x < 8; ++x) {
        const bool lit = ((bits >> (7 - x)) & 1) != 0;
        if (lit == (cellPixel(shot, window, d.row, d.column, x, y) == backgroundOf(d.expected))) ++off;
      }
    }
    if (off < bestOff) {
      best = glyph;
      bestOff = off;
    }
  }
  std::ostringstream text;
  text << testing::glyphUtf8(static_cast<std::uint8_t>(best)) << " (" << bestOff << " pixels off it)";
  return text.str();
}

std::string describe(const Comparison& c, const testing::Screenshot& shot, const Geometry& window,
                     const GlyphFont& font) {
  std::ostringstream note;
  for (const Difference& d : c.first) {
    note << "  row " << d.row << " column " << d.column << ": expected " << testing::glyphUtf8(d.expected.glyph)
         << " in " << attributeForeground(d.expected.attribute) << " on " << attributeBackground(d.expected.attribute)
         << ", " << d.wrongPixels << " of 128 pixels differ (one is #" << std::hex << d.oneSeen << std::dec
         << "); it shows " << glyphSeen(shot, window, d, font) << "\n";
  }
  return note.str();
}

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::programInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian's xvfb package)";
    if (!testing::programInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian's xdotool package)";
    display_ = std::make_unique<testing::VirtualDisplay>(kScreenWidth, kScreenHeight);
  }
  void TearDown() override {
    if (program_ > 0) testing::stopProcess(program_);
  }

  std::optional<std::string> xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return testing::runCommand(args, {display_->environment()}, milliseconds(10000));
  }

  // Asked again and again rather than with --sync, which looks only every
  // half second and would hide how soon the window is there.
  std::string findWindow(const std::string& name) {
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      if (const std::optional<std::string> found = xdotool({"search", "--name", name}); found && !found->empty()) {
        return found->substr(0, found->find('\n'));
      }
      std::this_thread::sleep_for(2ms);
    }
    return "";
  }

  Geometry windowGeometry(const std::string& id) {
    Geometry g;
    const std::optional<std::string> shell = xdotool({"getwindowgeometry", "--shell", id});
    if (!shell) return g;
    std::istringstream lines(*shell);
    for (std::string line; std::getline(lines, line);) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const int value = std::atoi(line.c_str() + eq + 1);
      if (key == "X") g.x = value;
      if (key == "Y") g.y = value;
      if (key == "WIDTH") g.width = value;
      if (key == "HEIGHT") g.height = value;
    }
    return g;
  }

  // Waits until the window shows one of `screens` and sets `shown` to which;
  // on giving up, says how the nearest one differs.
  ::testing::AssertionResult showsOneOf(const std::vector<ScreenImage>& screens, const char* what,
                                        std::size_t* shown = nullptr) {
    const auto deadline = Clock::now() + 10s;
    Comparison nearest;
    std::optional<testing::Screenshot> last;
    for (;;) {
      nearest.differingCells = kScreenCells + 1;
      if (std::optional<testing::Screenshot> shot = testing::readXwd(display_->framebufferPath())) {
        for (std::size_t i = 0; i < screens.size(); ++i) {
          const Comparison c = compareCells(*shot, geometry_, screens[i], font_);
          if (c.differingCells == 0) {
            if (shown != nullptr) *shown = i;
            return ::testing::AssertionSuccess();
          }
          if (c.differingCells < nearest.differingCells) nearest = c;
        }
        last = std::move(shot);
      }
      if (Clock::now() > deadline) break;
      std::this_thread::sleep_for(5ms);
    }
    return ::testing::AssertionFailure() << "the window does not show " << what << ": " << nearest.differingCells
                                         << " cells differ from the nearest expected screen\n"
                                         << (last ? describe(nearest, *last, geometry_, font_) : "");
  }

  // Starts the program in the window and waits for its window.
  ::testing::AssertionResult startProgram() {
    program_ =
        // X's and D-Bus's libraries keep memory to the end on purpose, which a
        // sanitizer build would report as leaks and fail the exit status for.
        testing::startProcess({programPath(), "--window", "--seed", "1"},
                              {display_->environment(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    windowId_ = findWindow("^Tallywick$");
    if (windowId_.empty()) return ::testing::AssertionFailure() << programPath() << " opened no window named Tallywick";
    geometry_ = windowGeometry(windowId_);
    if (geometry_.width < 640 || geometry_.height < 400) {
      return ::testing::AssertionFailure() << "the window is " << geometry_.width << " x " << geometry_.height;
    }
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult startFocused() {
    if (::testing::AssertionResult started = startProgram(); !started) return started;
    if (!xdotool({"windowfocus", "--sync", windowId_})) return ::testing::AssertionFailure() << "no focus";
    // The server draws the pointer into its framebuffer once a window shows
    // it again (after the full screen hid it): it goes where no cell is.
    if (!xdotool({"mousemove", std::to_string(kScreenWidth - 1), std::to_string(kScreenHeight - 1)})) {
      return ::testing::AssertionFailure() << "the pointer does not move";
    }
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult titleBecomes(const std::string& title) {
    const auto deadline = Clock::now() + 10s;
    std::string shown;
    while (Clock::now() < deadline) {
      const std::optional<std::string> name = xdotool({"getwindowname", windowId_});
      shown = name ? name->substr(0, name->find('\n')) : "";
      if (shown == title) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(5ms);
    }
    return ::testing::AssertionFailure() << "the title is \"" << shown << "\", not \"" << title << "\"";
  }

  // The status the program ends with, within `limit`.
  std::optional<int> endsWithin(milliseconds limit) {
    const std::optional<int> status = testing::waitForExit(program_, limit);
    if (status) program_ = -1;
    return status;
  }

  static std::string programPath() { return TALLYWICK_PROGRAM; }

  const GlyphFont font_ = loadPsfFont(kConsoleFontPath);
  std::unique_ptr<testing::VirtualDisplay> display_;
  pid_t program_ = -1;
  std::string windowId_;
  Geometry geometry_;
};

TEST_F(Window, TitleSheetF1AndEsc) {
  const std::vector<ScreenImage> title = titleScreens();
  const std::vector<ScreenImage> sheet = sheetScreens();
  const std::vector<ScreenImage> stopped = stoppedScreens();
  // A second missing here fails the run whenever the window shows it.
  ASSERT_EQ(clocksShown(sheet), everySecond());
  ASSERT_EQ(clocksShown(stopped), everySecond());

  const auto started = Clock::now();
  ASSERT_TRUE(startProgram());
  const std::string& id = windowId_;

  ASSERT_TRUE(showsOneOf(title, "the title"));
  const auto titleShown = Clock::now();
  std::cout << "[ figure   ] start to title in the window: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(titleShown - started).count() << " ms ("
            << std::filesystem::path(programPath()).filename().string() << ", " << geometry_.width << " x "
            << geometry_.height << ")\n";

  ASSERT_TRUE(xdotool({"windowfocus", "--sync", id}));
  ASSERT_TRUE(xdotool({"key", "x"}));
  std::size_t firstSeen = 0;
  ASSERT_TRUE(showsOneOf(sheet, "the first sheet of --seed 1", &firstSeen));
  std::size_t laterSeen = 0;
  ASSERT_TRUE(
      showsOneOf(std::vector<ScreenImage>(sheet.begin() + static_cast<std::ptrdiff_t>(firstSeen) + 1, sheet.end()),
                 "the first sheet with its clock gone on", &laterSeen));
  const std::size_t secondsSeen = firstSeen + 1 + laterSeen;
  ASSERT_TRUE(xdotool({"key", "F1"}));
  // The clock stops where it had got to: never before the second already seen.
  const std::vector<ScreenImage> stoppedSinceSeen(stopped.begin() + static_cast<std::ptrdiff_t>(secondsSeen),
                                                  stopped.end());
  ASSERT_TRUE(showsOneOf(stoppedSinceSeen, "the sheet stopped by F1"));
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  const std::optional<int> status = testing::waitForExit(program_, milliseconds(10000));
  ASSERT_TRUE(status.has_value()) << "the program did not end after Esc";
  program_ = -1;
  EXPECT_EQ(*status, 0);
}

// Alt+Enter to the full screen and back, where no window manager makes the
// window full screen (so SDL's idea of its size and X's differ): the picture
// is placed anew each time, whole and at the window's own origin. A key after
// each switch shows when it has been made.
TEST_F(Window, AltEnterPlacesPictureAgain) {
  const std::vector<ScreenImage> title = titleScreens();
  const std::vector<ScreenImage> sheet = sheetScreens();
  const std::vector<ScreenImage> stopped = stoppedScreens();
  ASSERT_TRUE(startFocused());
  ASSERT_TRUE(showsOneOf(title, "the title"));
  ASSERT_TRUE(xdotool({"key", "alt+Return", "x"}));
  geometry_ = windowGeometry(windowId_);
  ASSERT_TRUE(showsOneOf(sheet, "the first sheet after Alt+Enter"));
  ASSERT_TRUE(xdotool({"key", "alt+Return", "F1"}));
  geometry_ = windowGeometry(windowId_);
  ASSERT_TRUE(showsOneOf(stopped, "the sheet stopped after Alt+Enter again"));
}

// A burst of Alt+Enter presses is one switch to the mode the last press asks
// for; the keys behind it are not kept waiting while the window switches.
TEST_F(Window, AltEnterBurstIsOneSwitch) {
  const std::vector<ScreenImage> sheet = sheetScreens();
  const std::vector<ScreenImage> stopped = stoppedScreens();
  ASSERT_TRUE(startFocused());
  ASSERT_TRUE(xdotool({"key", "x"}));
  ASSERT_TRUE(showsOneOf(sheet, "the first sheet"));
  std::vector<std::string> burst{"key", "--delay", "1"};
  for (int i = 0; i < 200; ++i)
    burst.push_back("alt+Return");
  burst.insert(burst.end(), {"F1", "Escape"});
  ASSERT_TRUE(xdotool(burst));
  // One switch after another took a tenth of a second each: 20 s for these.
  const std::optional<int> status = endsWithin(milliseconds(5000));
  ASSERT_TRUE(status.has_value()) << "F1 and Esc behind the burst were not acted on";
  EXPECT_EQ(*status, 0);
}

// The display gone while the drill runs ends it as closing the window does,
// not with Xlib's own status 1.
TEST_F(Window, LostDisplayEndsAsClosed) {
  enum class Loss { ServerEnds, ClientKilled, WindowDestroyed };
  struct Case {
    const char* how;
    Loss loss;
  };
  for (const Case c : {Case{"the X server ends", Loss::ServerEnds}, Case{"xkill kills the window", Loss::ClientKilled},
                       Case{"another client destroys the window", Loss::WindowDestroyed}}) {
    SCOPED_TRACE(c.how);
    if (!display_) display_ = std::make_unique<testing::VirtualDisplay>(kScreenWidth, kScreenHeight);
    const std::vector<ScreenImage> sheet = sheetScreens();
    ASSERT_TRUE(startFocused());
    ASSERT_TRUE(xdotool({"key", "x"}));
    ASSERT_TRUE(showsOneOf(sheet, "the first sheet"));
    switch (c.loss) {
      case Loss::ServerEnds:
        display_->stopServer();
        break;
      case Loss::ClientKilled:
        ASSERT_TRUE(testing::runCommand({"xkill", "-id", windowId_}, {display_->environment()}, milliseconds(10000)));
        break;
      case Loss::WindowDestroyed:
        ASSERT_TRUE(testing::destroyWindow(display_->name(), windowId_));
        break;
    }
    const std::optional<int> status = endsWithin(milliseconds(10000));
    EXPECT_EQ(status, std::optional<int>(0)) << "nullopt: the program did not end";
    if (!status) testing::stopProcess(std::exchange(program_, -1));
    display_.reset();
  }
}

// SIGTERM while the window waits for a key alone (the end of a sheet) ends
// the drill at once, as the signal does: status 143, as in the terminal.
TEST_F(Window, SigtermEndsAsTheSignal) {
  const std::vector<ScreenImage> stopped = stoppedScreens();
  ASSERT_TRUE(startFocused());
  ASSERT_TRUE(xdotool({"key", "x"}));
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(xdotool({"key", "F1"}));
  ASSERT_TRUE(showsOneOf(stopped, "the sheet stopped by F1"));
  std::this_thread::sleep_for(200ms);  // well into the wait
  ASSERT_EQ(kill(program_, SIGTERM), 0);
  const std::optional<int> status = endsWithin(milliseconds(5000));
  EXPECT_EQ(status, std::optional<int>(128 + SIGTERM)) << "nullopt: the program did not end";
}

// The title bar says what the keys do where the screen does not: at the end
// of a sheet; the program's own name while a sheet is answered.
TEST_F(Window, TitleSaysTheKeysAtTheEnd) {
  const std::vector<ScreenImage> sheet = sheetScreens();
  ASSERT_TRUE(startFocused());
  ASSERT_TRUE(xdotool({"key", "x"}));
  ASSERT_TRUE(showsOneOf(sheet, "the first sheet"));
  ASSERT_TRUE(xdotool({"key", "F1"}));
  EXPECT_TRUE(titleBecomes("Space: new sheet, /: largest sum, Esc: end"));
  ASSERT_TRUE(xdotool({"key", "space"}));
  EXPECT_TRUE(titleBecomes("Tallywick"));
}

// The window shows the desktop entry's icon to the desktop, as the window
// manager reads it from the window's properties.
TEST_F(Window, HasTheIcon) {
  if (!testing::programInstalled("xprop")) GTEST_SKIP() << "xprop is not installed (Debian's x11-utils package)";
  ASSERT_TRUE(startProgram());
  const std::optional<std::string> property =
      testing::runCommand({"xprop", "-id", windowId_, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"},
                          {display_->environment()}, milliseconds(10000));
  ASSERT_TRUE(property.has_value());
  std::vector<std::uint32_t> numbers;
  std::istringstream values(property->substr(std::min(property->find('='), property->size() - 1) + 1));
  for (std::string number; std::getline(values, number, ',');)
    numbers.push_back(static_cast<std::uint32_t>(std::stoul(number)));
  std::vector<std::uint32_t> expected{kIconSize, kIconSize};
  const std::vector<std::uint32_t> icon = drawWindowIcon(font_);
  expected.insert(expected.end(), icon.begin(), icon.end());
  EXPECT_EQ(numbers, expected) << *property;
}

// A display that no X server answers, or an SDL driver that shows nothing,
// ends the start at once with the status of a program that cannot start,
// instead of a drill that runs for ever where nobody sees it.
TEST(WindowStart, InvisibleDisplayEndsAtOnce) {
  const std::string nobody = "DISPLAY=" + testing::displayNobodyServes();
  const std::vector<std::vector<std::string>> cases = {
      {nobody},
      {nobody, "SDL_VIDEODRIVER=offscreen"},
      {"DISPLAY", "SDL_VIDEODRIVER=dummy"},
  };
  for (const std::vector<std::string>& environment : cases) {
    SCOPED_TRACE(environment.back());
    std::vector<std::string> full = environment;
    full.insert(full.end(), {"WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    const pid_t program = testing::startProcess({TALLYWICK_PROGRAM, "--window", "--seed", "1"}, full);
    // A deadline for the fault, far beyond the few milliseconds it takes.
    const std::optional<int> status = testing::waitForExit(program, milliseconds(1000));
    testing::stopProcess(program);
    EXPECT_EQ(status, std::optional<int>(kExitCannotStart)) << "nullopt: still running after a second";
  }
}

}  // namespace
}  // namespace tallywick
