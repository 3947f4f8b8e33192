// The program in its window on a virtual X server: keys typed through XTEST
// as a keyboard would, the screen read back from the server's framebuffer
// and compared, cell by cell, with what the drill shows on the test machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "console/window/psf_font.hpp"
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

class WindowEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::programInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian's xvfb package)";
    if (!testing::programInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian's xdotool package)";
    display_ = std::make_unique<testing::VirtualDisplay>(1280, 1024);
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
      nearest.differingCells = kScreenRows * kScreenColumns + 1;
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

  static std::string programPath() {
    // The program itself once it is built; until then the drill's driver.
    if (std::filesystem::exists(TALLYWICK_PROGRAM)) return TALLYWICK_PROGRAM;
    return TALLYWICK_WINDOW_DRILL;
  }

  const GlyphFont font_ = loadPsfFont(kConsoleFontPath);
  std::unique_ptr<testing::VirtualDisplay> display_;
  pid_t program_ = -1;
  Geometry geometry_;
};

TEST_F(WindowEndToEnd, TitleKeyFirstSheetF1AndEscInTheWindow) {
  const std::vector<ScreenImage> title = titleScreens();
  const std::vector<ScreenImage> sheet = sheetScreens();
  const std::vector<ScreenImage> stopped = stoppedScreens();
  // A second missing here fails the run whenever the window shows it.
  ASSERT_EQ(clocksShown(sheet), everySecond());
  ASSERT_EQ(clocksShown(stopped), everySecond());

  const std::string program = programPath();
  const auto started = Clock::now();
  program_ =
      // X's and D-Bus's libraries keep memory to the end on purpose, which a
      // sanitizer build would report as leaks and fail the exit status for.
      testing::startProcess({program, "--window", "--seed", "1"},
                            {display_->environment(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  const std::string id = findWindow("^Tallywick$");
  ASSERT_FALSE(id.empty()) << program << " opened no window named Tallywick";
  geometry_ = windowGeometry(id);
  ASSERT_GE(geometry_.width, 640);
  ASSERT_GE(geometry_.height, 400);

  ASSERT_TRUE(showsOneOf(title, "the title"));
  const auto titleShown = Clock::now();
  std::cout << "[ figure   ] start to title in the window: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(titleShown - started).count() << " ms ("
            << std::filesystem::path(program).filename().string() << ", " << geometry_.width << " x "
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

}  // namespace
}  // namespace tallywick
