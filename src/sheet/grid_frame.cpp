#include "sheet/grid_frame.hpp"

#include <string>

namespace tallywick {

namespace {

// Code page 437 double-line box glyphs.
constexpr char kTopLeft = static_cast<char>(201);
constexpr char kTopRight = static_cast<char>(187);
constexpr char kBottomLeft = static_cast<char>(200);
constexpr char kBottomRight = static_cast<char>(188);
constexpr char kHorizontal = static_cast<char>(205);
constexpr char kVertical = static_cast<char>(186);
constexpr char kLeftJunction = static_cast<char>(204);
constexpr char kRightJunction = static_cast<char>(185);
constexpr char kDownJunction = static_cast<char>(203);
constexpr char kUpJunction = static_cast<char>(202);
constexpr char kCrossing = static_cast<char>(206);

constexpr int kFrameLeft = 3;
constexpr int kFrameRight = 75;
constexpr int kInnerWidth = kFrameRight - kFrameLeft - 1;  // 71 columns between the outer walls
constexpr int kInnerWalls[] = {21, 39, 57};
constexpr int kBandTops[] = {4, 11, 18};
constexpr int kBandHeight = 6;
constexpr int kBoxesAcross = 4;

constexpr int kHeaderRow = 2;
constexpr int kScoreLabelColumn = 5;
constexpr int kClockLabelColumn = 49;
constexpr int kHeaderForeground = 14;

std::string glyph(char code) {
  return std::string(1, code);
}

// A full-width horizontal line, then the inner walls' junctions printed over it.
void drawRule(Console& console, int row, char left, char junction, char right) {
  console.locate(row, kFrameLeft);
  console.printText(glyph(left));
  console.printText(std::string(kInnerWidth, kHorizontal));
  console.printText(glyph(right));
  for (const int column : kInnerWalls) {
    console.locate(row, column);
    console.printText(glyph(junction));
  }
}

// Walls and box interiors of one row, left to right.
void drawBoxRow(const DrillState& state, Console& console, int row) {
  console.locate(row, kFrameLeft);
  console.printText(glyph(kVertical));
  for (int box = 0; box < kBoxesAcross; ++box) {
    console.printText(state.blank17);
    console.printText(glyph(kVertical));
  }
}

}  // namespace

void drawGridFrame(DrillState& state, Console& console) {
  console.locate(1, kFrameLeft);
  console.printText(glyph(kTopLeft));
  console.printText(std::string(kInnerWidth, kHorizontal));
  console.printText(glyph(kTopRight));

  console.locate(kHeaderRow, kFrameLeft);
  console.printText(glyph(kVertical));
  console.locate(kHeaderRow, kFrameRight);
  console.printText(glyph(kVertical));

  drawRule(console, 3, kLeftJunction, kDownJunction, kRightJunction);

  for (const int top : kBandTops) {
    for (int row = top; row < top + kBandHeight; ++row)
      drawBoxRow(state, console, row);
    const int below = top + kBandHeight;
    if (top == kBandTops[2]) {
      drawRule(console, below, kBottomLeft, kUpJunction, kBottomRight);
    } else {
      drawRule(console, below, kLeftJunction, kCrossing, kRightJunction);
    }
  }
}

void drawHeader(Console& console) {
  console.locate(kHeaderRow, kScoreLabelColumn);
  console.setColour(kHeaderForeground);
  console.printText("SCORE= 0");
  console.locate(kHeaderRow, kClockLabelColumn);
  console.printText("TIME=   0");
}

}  // namespace tallywick
