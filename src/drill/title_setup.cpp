#include "drill/title_setup.hpp"

#include <array>
#include <string_view>

#include "sheet/grid_frame.hpp"
#include "sheet/sheet_geometry.hpp"

namespace tallywick {

namespace {

struct TitleLine {
  int row;
  int column;
  std::string_view text;
  bool endsLine;
};

constexpr std::array<TitleLine, 10> kTitleLines{{
    {5, 10, "Welcome to the Tallywick", false},
    {6, 10, "             by Quimbleton", false},
    {8, 5, "This program will create pages of addition problems to be solved", false},
    {9, 5, "by the user.  The time and number of correct scores will be tracked.", true},
    {10, 5, "Use the codes shown below to change the screen and settings as", false},
    {11, 5, "desired.", false},
    {13, 5, "F1 = Stop Clock", false},
    {14, 5, "Space Bar = New Screen", false},
    {15, 5, "Slash (/) = Reset Maximum Problem Sum", false},
    {20, 5, "HIT ANY KEY TO CONTINUE......", true},
}};

// The row of blocks that spans a box: full blocks at the ends, so the sides
// join it, and half blocks between them.
std::string highlightEdge(Console& console, Glyph middle) {
  std::string edge = console.charText(kFullBlock);
  // The two end blocks are added outside the loop, so the edge is kBoxWidth glyphs in all.
  for (int i = 0; i < kBoxWidth - 2; ++i)
    edge += console.charText(middle);
  return edge + console.charText(kFullBlock);
}

}  // namespace

void showTitleScreen(Console& console) {
  console.clearScreen();
  console.setColour(kTextColour, kBackgroundColour);
  for (const TitleLine& line : kTitleLines) {
    console.locate(line.row, line.column);
    console.printText(line.text);
    if (line.endsLine) console.newLine();
  }
  // The key is only looked at: it becomes the first key of the first answer.
  // Nothing here changes with time, so only input ends each wait.
  do {
    console.wakeAt(kWakeOnInputOnly);
  } while (!console.keyPending());
}

double setUpDrill(DrillState& state, Console& console, std::function<void()> stopHandler, std::optional<double> seed) {
  console.clearScreen();
  console.setColour(kFrameColour, kBackgroundColour);
  const double runSeed = seed ? *seed : console.timeOfDay();
  console.seedRandom(runSeed);
  for (int k = 1; k <= kProblemsPerSheet; ++k) {
    state.cells.cellTop[k] = static_cast<float>(boxTopOf(k));
    state.cells.cellLeft[k] = static_cast<float>(boxLeftOf(k));
  }
  state.highlightTop = highlightEdge(console, kUpperHalfBlock);
  state.highlightBottom = highlightEdge(console, kLowerHalfBlock);
  console.setKeyTrap(std::move(stopHandler));
  state.blank19 = spaceText(19);
  state.blank17 = spaceText(kBoxWidth);
  state.maxSum = kDefaultMaxSum;
  state.bestScore = 0;
  state.bestTime = kInitialBestTime;
  drawGridFrame(state, console);
  drawHeader(console);
  return runSeed;
}

}  // namespace tallywick
