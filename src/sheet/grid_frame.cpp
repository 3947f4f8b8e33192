/*
 * Prints the sheet's frame from top to bottom by moving the print position and writing box glyphs
 * and, in a separate call, the header labels. The interiors are written as blanks between the
 * walls, so state.blank17 must be filled beforehand. The frame code prints in whatever colour it
 * finds; drawHeader sets its own.
 */
#include "sheet/grid_frame.hpp"

#include <string>

#include "sheet/sheet_geometry.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

namespace {

// Code page 437 double-line box glyphs; only the frame uses them.
constexpr Glyph kTopLeft = 201;
constexpr Glyph kTopRight = 187;
constexpr Glyph kBottomLeft = 200;
constexpr Glyph kBottomRight = 188;
constexpr Glyph kHorizontal = 205;
constexpr Glyph kVertical = 186;
constexpr Glyph kLeftJunction = 204;
constexpr Glyph kRightJunction = 185;
constexpr Glyph kDownJunction = 203;
constexpr Glyph kUpJunction = 202;
constexpr Glyph kCrossing = 206;

// Columns between the outer walls.
constexpr std::size_t kInnerWidth = kFrameRight - kFrameLeft - 1;

// A full-width horizontal line, then the inner walls' junctions printed over it.
void drawRule(Console& console, int row, Glyph left, Glyph junction, Glyph right) {
  // The plain line goes first: it covers columns 21, 39 and 57, and would wipe out junctions
  // already printed there.
  console.locate(row, kFrameLeft);
  console.printText(glyphText(left));
  console.printText(glyphText(kHorizontal, kInnerWidth));
  console.printText(glyphText(right));
  for (const int column : kInnerWalls) {
    console.locate(row, column);
    console.printText(glyphText(junction));
  }
}

// Walls and box interiors of one row, left to right.
void drawBoxRow(const DrillState& state, Console& console, int row) {
  // One locate serves the whole row: four times 17 blanks and a wall, from column 4, end on column
  // 75. A blank17 of another length would shift the walls.
  console.locate(row, kFrameLeft);
  console.printText(glyphText(kVertical));
  for (int box = 0; box < kBoxesAcross; ++box) {
    console.printText(state.blank17);
    console.printText(glyphText(kVertical));
  }
}

}  // namespace

void drawGridFrame(const DrillState& state, Console& console) {
  console.locate(kFrameTop, kFrameLeft);
  console.printText(glyphText(kTopLeft));
  console.printText(glyphText(kHorizontal, kInnerWidth));
  console.printText(glyphText(kTopRight));

  console.locate(kHeaderRow, kFrameLeft);
  console.printText(glyphText(kVertical));
  console.locate(kHeaderRow, kFrameRight);
  console.printText(glyphText(kVertical));

  drawRule(console, kRuleRows.front(), kLeftJunction, kDownJunction, kRightJunction);

  for (const int top : kBoxTops) {
    for (int row = top; row < top + kBoxHeight; ++row)
      drawBoxRow(state, console, row);
    // Tops 4, 11 and 18 give rules at 10, 17 and 24; only the last closes the frame.
    const int below = top + kBoxHeight;
    if (below == kRuleRows.back()) {
      drawRule(console, below, kBottomLeft, kUpJunction, kBottomRight);
    } else {
      drawRule(console, below, kLeftJunction, kCrossing, kRightJunction);
    }
  }
}

void drawHeader(Console& console) {
  console.locate(kHeaderRow, kScoreLabelColumn);
  console.setColour(kTextColour);
  // From column 5 the label's 0 falls in column 12, one to the right of kScoreField's sign
  // position.
  console.printText("SCORE= 0");
  console.locate(kHeaderRow, kClockLabelColumn);
  console.printText("TIME=   0");
}

}  // namespace tallywick
