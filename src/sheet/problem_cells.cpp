/*
 * Prints and blanks what stands inside the boxes, working from positions kept in the drill's
 * record. layOutSheet must come first: it stores each problem's answer row and anchor column,
 * which the highlight, the echo and the marks read back. The box corners come from state.cells and
 * the frame's edges and blanks from prepared strings, so those must be filled before anything here
 * runs. A stop point stands before nearly every step, so a change of colour, a move and a print
 * can be separated by a stop.
 */
#include "sheet/problem_cells.hpp"

#include <algorithm>
#include <string>

#include "sheet/sheet_geometry.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

static_assert(kBoxesAcross * kBoxesDown == kProblemsPerSheet, "a box for each problem");

namespace {

constexpr int kAnswerBlankWidth = 6;

// Positions and the problem counter are kept as floats; locate and the indexing need whole
// numbers.
int whole(float value) {
  return static_cast<int>(roundHalfEven(value));
}
int length(const std::string& text) {
  return static_cast<int>(text.size());
}

// p must be 1 to 12: OneBased subtracts 1 and uses at(), so 0 or 13 throws std::out_of_range.
int boxTop(const DrillState& state, int p) {
  return whole(state.cells.cellTop[p]);
}
int boxLeft(const DrillState& state, int p) {
  return whole(state.cells.cellLeft[p]);
}
int answerRow(const DrillState& state, int p) {
  return whole(state.sheet[p].answerRow);
}
int answerColumn(const DrillState& state, int p) {
  return whole(state.sheet[p].answerColumn);
}

// The start column that puts the last character of `text` in column anchor + 1.
int rightAligned(int anchor, const std::string& text) {
  // With anchor 11, "wrong" starts at 11 - 5 + 2 = 8 and fills columns 8 to 12.
  return anchor - length(text) + 2;
}

void layOutProblem(DrillState& state, Console& console, int p) {
  const Problem& problem = state.sheet[p];
  // Box 1 has its top at 4 and its left at 4, so the addends stand on rows 5 and 6, the dashes on
  // 7 and the answer on 8, with anchor 11. Rows 4 and 9 stay free for the highlight.
  const int row = boxTop(state, p) + 1;
  const int anchor = boxLeft(state, p) + kAnchorOffset;
  const std::string first = numberText(problem.first);
  const std::string second = numberText(problem.second);

  stopPoint(console);
  console.locate(row, rightAligned(anchor, first));
  stopPoint(console);
  console.printNumber(problem.first);

  // "+ " stands in front of the number text, so the text still ends at anchor + 1.
  stopPoint(console);
  console.locate(row + 1, anchor - length(second));
  stopPoint(console);
  console.printText("+ ");
  stopPoint(console);
  console.printNumber(problem.second);

  const int width = std::max(length(first), length(second));
  stopPoint(console);
  // The dashes start at a fixed column and grow to the right with the longer number: for anchor 11
  // and a longest text of 3 characters, six dashes cover columns 8 to 13.
  console.locate(row + 2, anchor - 3);
  stopPoint(console);
  console.printText(std::string(static_cast<std::size_t>(3 + width), '-'));

  stopPoint(console);
  // Stored last, so a stop earlier in this problem leaves its previous answer position in the
  // record.
  state.sheet[p].answerRow = static_cast<float>(row + 3);
  stopPoint(console);
  state.sheet[p].answerColumn = static_cast<float>(anchor);
}

// Both the highlight and its erasure draw the same glyphs, only the colour
// differs: top edge, left side downwards, right side downwards, bottom edge.
void drawBlockFrame(const DrillState& state, Console& console, int p, int foreground) {
  const int top = boxTop(state, p);
  const int left = boxLeft(state, p);

  stopPoint(console);
  console.locate(top, left);
  stopPoint(console);
  console.setColour(foreground);
  stopPoint(console);
  console.printText(state.highlightTop);

  // Only the rows between the two edges: in box 1, rows 5 to 8 in columns 4 and 20. The colour set
  // above still holds for them and for the bottom edge.
  for (const int column : {left, left + kBoxWidth - 1}) {
    for (int row = top + 1; row <= top + kBoxHeight - 2; ++row) {
      stopPoint(console);
      console.locate(row, column);
      stopPoint(console);
      console.printText(glyphText(kFullBlock));
    }
  }

  stopPoint(console);
  console.locate(top + kBoxHeight - 1, left);
  stopPoint(console);
  console.printText(state.highlightBottom);
}

}  // namespace

void layOutSheet(DrillState& state, Console& console) {
  stopPoint(console);
  state.currentProblem = 1;
  // The open loop leaves room for a stop point before the test and before the increment. The
  // counter lives in the record, so after a stop it still names the problem being laid out.
  for (;;) {
    stopPoint(console);
    if (state.currentProblem > kProblemsPerSheet) break;
    layOutProblem(state, console, whole(state.currentProblem));
    stopPoint(console);
    state.currentProblem += 1;
  }
}

void drawHighlight(const DrillState& state, Console& console, int p) {
  drawBlockFrame(state, console, p, kHighlightColour);
  stopPoint(console);
  console.setColour(kTextColour);
  stopPoint(console);
  // Comes last because every print of the frame has moved the print position.
  console.locate(answerRow(state, p), answerColumn(state, p));
}

void eraseHighlight(const DrillState& state, Console& console, int p) {
  drawBlockFrame(state, console, p, kErasedColour);
  stopPoint(console);
  console.setColour(kTextColour);
}

void echoAnswer(const DrillState& state, Console& console, int p, const std::string& text) {
  stopPoint(console);
  // The start moves left as the text grows, so a longer echo covers a shorter one, but a shorter
  // one leaves the old left-hand characters standing unless blankAnswer ran first.
  console.locate(answerRow(state, p), rightAligned(answerColumn(state, p), text));
  stopPoint(console);
  console.printText(text);
}

void blankAnswer(const DrillState& state, Console& console, int p, int column) {
  stopPoint(console);
  console.locate(answerRow(state, p), column);
  stopPoint(console);
  console.printText(std::string(kAnswerBlankWidth, ' '));
}

void markCorrect(const DrillState& state, Console& console, int p) {
  stopPoint(console);
  // For anchor 11 the echo ends in column 12, column 13 stays empty and the hearts take 14 and 15.
  console.locate(answerRow(state, p), answerColumn(state, p) + 3);
  stopPoint(console);
  console.setColour(kHeartColour);
  // One step: a stop between the hearts would leave a single heart behind.
  stopPoint(console);
  console.printText(glyphText(kHeart));
  console.printText(glyphText(kHeart));
  stopPoint(console);
  console.setColour(kTextColour);
}

void markWrong(DrillState& state, Console& console, int p) {
  stopPoint(console);
  // From here on the typed text is gone from answerText; a caller that still needs it must take it
  // before this call.
  state.answerText = "wrong";
  stopPoint(console);
  console.locate(answerRow(state, p), rightAligned(answerColumn(state, p), state.answerText));
  stopPoint(console);
  console.printText(state.answerText);

  stopPoint(console);
  state.answerText = "its " + numberText(state.sheet[p].sum);
  stopPoint(console);
  // In box 1 this is row 9, the last of the box; a frame drawn or erased afterwards would print
  // its bottom edge over the sum.
  console.locate(answerRow(state, p) + 1, rightAligned(answerColumn(state, p), state.answerText));
  stopPoint(console);
  console.printText(state.answerText);
}

void clearCells(const DrillState& state, Console& console) {
  // Band by band, row by row, left box to right box.
  for (int band = 0; band < kBoxesDown; ++band) {
    // Bands start at boxes 1, 5 and 9. The four boxes of a band share their top row, so the first
    // one's serves for all.
    const int firstBox = kBoxesAcross * band + 1;
    const int top = boxTop(state, firstBox);
    for (int row = top; row < top + kBoxHeight; ++row) {
      for (int box = firstBox; box < firstBox + kBoxesAcross; ++box) {
        stopPoint(console);
        // Each strip is placed on its own, so the walls between the boxes are skipped. A stop part
        // way leaves the rows above blank and the rest as it was.
        console.locate(row, boxLeft(state, box));
        stopPoint(console);
        console.printText(state.blank17);
      }
    }
  }
}

}  // namespace tallywick
