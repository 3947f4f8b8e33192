// Helpers for driving the drill on the test machine, shared by the tests of
// the drill, the sheet and the clock: the state as the one-time set-up leaves
// it, the sums of a seeded sheet (to script right answers), and the screen
// read back as glyph bytes.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/drill_state.hpp"
#include "support/stop_point_probe.hpp"
#include "support/test_machine.hpp"

namespace tallywick::testing {

// The state and screen as the one-time set-up leaves them, with seed 1.
DrillState setUpWithSeed1(Console& console);

// The state alone as the set-up leaves it, for tests that draw their own screen.
DrillState preparedState();

using SheetSums = std::array<int, kProblemsPerSheet>;

// The sums of the first `sheets` sheets of seed 1 with the default largest sum.
std::vector<SheetSums> sheetSumsOfSeed1(int sheets);

// The keys of `text` typed one by one, then Enter.
std::string thenEnter(const std::string& text);

// The glyph bytes of columns `from` to `to` of one row.
std::string glyphs(const Console& console, int row, int from, int to);

// Stands between a Console and the test machine's front end, and notes what
// the machine's own front end does not: the titles set, with their moments,
// the moment of every wait, and (through `onPresent`) what was presented.
class WatchingFrontEnd final : public FrontEnd {
 public:
  explicit WatchingFrontEnd(TestMachine& machine) : machine_(machine) {}

  void present(const ScreenImage& image) override;
  void pollInput(InputSink& sink) override { machine_.frontEnd().pollInput(sink); }
  void waitForInput(Nanos timeout) override;
  void setTitle(std::string_view title) override;
  void finish(const ScreenImage& image) override { machine_.frontEnd().finish(image); }

  std::function<void(Nanos at, const ScreenImage& image)> onPresent;
  std::vector<std::pair<Nanos, std::string>> titles;
  std::vector<Nanos> waits;

 private:
  TestMachine& machine_;
};

// A Console on the test machine's clock and sound, behind a WatchingFrontEnd.
struct WatchedConsole {
  explicit WatchedConsole(TestMachine& machine)
      : watching(machine), console(watching, machine.clock(), machine.sound()) {}
  WatchingFrontEnd watching;
  Console console;
};

}  // namespace tallywick::testing
