#include "drill/title_setup.hpp"

#include <array>
#include <string_view>

#include "sheet/grid_frame.hpp"

namespace tallywick {

namespace {

constexpr int kTitleColour = 14;
constexpr int kFrameColour = 4;
constexpr int kBlack = 0;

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

// Rows and columns of the twelve box interiors, in reading order.
constexpr std::array<float, 3> kBandTops{4, 11, 18};
constexpr std::array<float, 4> kColumnLefts{4, 22, 40, 58};

constexpr int kFullBlock = 219;
constexpr int kUpperHalfBlock = 223;
constexpr int kLowerHalfBlock = 220;
constexpr int kHighlightInnerWidth = 15;

std::string highlightEdge(Console& console, int middleGlyph) {
  std::string edge = console.charText(kFullBlock);
  for (int i = 0; i < kHighlightInnerWidth; ++i)
    edge += console.charText(middleGlyph);
  return edge + console.charText(kFullBlock);
}

}  // namespace

void showTitleScreen(Console& console) {
  console.clearScreen();
  console.setColour(kTitleColour, kBlack);
  for (const TitleLine& line : kTitleLines) {
    console.locate(line.row, line.column);
    console.printText(line.text);
    if (line.endsLine) console.newLine();
  }
  // The key is only looked at: it becomes the first key of the first answer.
  while (!console.keyPending()) {
  }
}

void setUpDrill(DrillState& state, Console& console, std::function<void()> stopHandler, std::optional<double> seed) {
  console.clearScreen();
  console.setColour(kFrameColour, kBlack);
  console.seedRandom(seed ? *seed : console.timeOfDay());
  for (int k = 1; k <= kProblemsPerSheet; ++k) {
    state.cells.cellTop[k] = kBandTops[static_cast<std::size_t>((k - 1) / 4)];
    state.cells.cellLeft[k] = kColumnLefts[static_cast<std::size_t>((k - 1) % 4)];
  }
  state.highlightTop = highlightEdge(console, kUpperHalfBlock);
  state.highlightBottom = highlightEdge(console, kLowerHalfBlock);
  console.setKeyTrap(std::move(stopHandler));
  state.blank19 = spaceText(19);
  state.blank17 = spaceText(17);
  state.maxSum = kDefaultMaxSum;
  state.bestScore = 0;
  state.bestTime = kInitialBestTime;
  drawGridFrame(state, console);
  drawHeader(console);
}

}  // namespace tallywick
