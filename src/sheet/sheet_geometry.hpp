// Where everything on the sheet screen stands, in what colour, drawn with
// which glyphs: the one description the frame, the boxes, the set-up and the
// records line all draw from. Rows and columns count from 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.hpp"

namespace tallywick {

// ---------------------------------------------------------------- the boxes

inline constexpr int kBoxesAcross = 4;
inline constexpr int kBoxesDown = 3;  // a box for each of a sheet's problems
// A box's interior; the highlight frame takes its outermost rows and columns.
inline constexpr int kBoxWidth = 17;
inline constexpr int kBoxHeight = 6;

// First interior row of each band and first interior column of each column of
// boxes. Problem p lies in band (p - 1) / 4 and column (p - 1) % 4.
inline constexpr std::array<int, kBoxesDown> kBoxTops{4, 11, 18};
inline constexpr std::array<int, kBoxesAcross> kBoxLefts{4, 22, 40, 58};

// The anchor column of a problem lies this far right of its box's left edge;
// every right-aligned text ends one column further, in the box's middle.
inline constexpr int kAnchorOffset = 7;

// ---------------------------------------------------------------- the frame

inline constexpr int kFrameTop = 1;
inline constexpr int kHeaderRow = 2;
// The double rules under the header and under each band of boxes.
inline constexpr std::array<int, kBoxesDown + 1> kRuleRows{3, 10, 17, 24};
inline constexpr int kFrameLeft = 3;
inline constexpr int kFrameRight = 75;
// The walls between the columns of boxes.
inline constexpr std::array<int, kBoxesAcross - 1> kInnerWalls{21, 39, 57};

// Each box sits between two rules and two walls, one cell inside each.
static_assert(kRuleRows[0] == kHeaderRow + 1);
static_assert(kBoxTops[0] == kRuleRows[0] + 1 && kBoxTops[1] == kRuleRows[1] + 1 && kBoxTops[2] == kRuleRows[2] + 1);
static_assert(kRuleRows[3] == kBoxTops[2] + kBoxHeight && kRuleRows[1] == kBoxTops[0] + kBoxHeight);
static_assert(kBoxLefts[0] == kFrameLeft + 1 && kBoxLefts[1] == kInnerWalls[0] + 1 &&
              kBoxLefts[2] == kInnerWalls[1] + 1 && kBoxLefts[3] == kInnerWalls[2] + 1);
static_assert(kInnerWalls[0] == kBoxLefts[0] + kBoxWidth && kFrameRight == kBoxLefts[3] + kBoxWidth);

// ---------------------------------------------------------------- the header and row 25

inline constexpr int kScoreLabelColumn = 5;
inline constexpr int kClockLabelColumn = 49;
// Where the score and the clock are printed with printNumber: the sign
// position lands on these cells, so the first digit covers the label's "0".
inline constexpr Position kScoreField{kHeaderRow, 11};
inline constexpr Position kClockField{kHeaderRow, 56};
// Below the frame: the records, and the input of a new largest sum.
inline constexpr int kRecordsRow = 25;

// ---------------------------------------------------------------- colours

// Foregrounds of the PC palette by what they colour; everything stands on a
// black background.
inline constexpr int kBackgroundColour = 0;
inline constexpr int kTextColour = 14;      // yellow: title, header, problems, answers
inline constexpr int kFrameColour = 4;      // red
inline constexpr int kHighlightColour = 1;  // blue
// An erased highlight keeps its glyphs, drawn in the background's colour.
inline constexpr int kErasedColour = kBackgroundColour;
inline constexpr int kHeartColour = 4;    // red
inline constexpr int kRecordsColour = 4;  // red

// ---------------------------------------------------------------- glyphs

// Code page 437 codes, as the screen's cells hold them.
using Glyph = std::uint8_t;
inline constexpr Glyph kHeart = 3;
inline constexpr Glyph kFullBlock = 219;
inline constexpr Glyph kLowerHalfBlock = 220;
inline constexpr Glyph kUpperHalfBlock = 223;

// `count` copies of a glyph, as a text to print.
inline std::string glyphText(Glyph glyph, std::size_t count = 1) {
  return std::string(count, static_cast<char>(glyph));
}

// The box and the position of problem p (1 to 12), as set-up stores them.
inline int boxTopOf(int p) {
  return kBoxTops[static_cast<std::size_t>((p - 1) / kBoxesAcross)];
}
inline int boxLeftOf(int p) {
  return kBoxLefts[static_cast<std::size_t>((p - 1) % kBoxesAcross)];
}

}  // namespace tallywick
