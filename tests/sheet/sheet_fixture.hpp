// The drill state as the one-time set-up leaves it, and a probe that lets a
// test abandon a drawing operation at any chosen stop point, as F1 does.
#pragma once

#include <string>

#include "drill/drill_state.hpp"
#include "support/stop_point_probe.hpp"
#include "support/test_machine.hpp"

namespace tallywick::testing {

// Cells, highlight edges, blanks and first values, in the set-up's order.
inline DrillState preparedState() {
  DrillState state;
  constexpr int kTops[] = {4, 4, 4, 4, 11, 11, 11, 11, 18, 18, 18, 18};
  constexpr int kLefts[] = {4, 22, 40, 58, 4, 22, 40, 58, 4, 22, 40, 58};
  for (int k = 1; k <= kProblemsPerSheet; ++k)
    state.cells.cellTop[k] = static_cast<float>(kTops[k - 1]);
  for (int k = 1; k <= kProblemsPerSheet; ++k)
    state.cells.cellLeft[k] = static_cast<float>(kLefts[k - 1]);
  state.highlightTop = std::string(1, '\xDB') + std::string(15, '\xDF') + '\xDB';
  state.highlightBottom = std::string(1, '\xDB') + std::string(15, '\xDC') + '\xDB';
  state.blank19 = std::string(19, ' ');
  state.blank17 = std::string(17, ' ');
  state.maxSum = kDefaultMaxSum;
  state.bestScore = 0;
  state.bestTime = kInitialBestTime;
  return state;
}

// The glyph bytes of columns `from` to `to` of one row.
inline std::string glyphs(const Console& console, int row, int from, int to) {
  std::string text;
  for (int c = from; c <= to; ++c)
    text += static_cast<char>(console.screen().at(row, c).glyph);
  return text;
}

// The screen as the set-up leaves it: black, the red frame, the yellow labels.
void drawEmptySheet(DrillState& state, Console& console);

// Seed 1, the default largest sum, the header reprinted and the sheet laid out,
// as the first sheet of a run appears.
void layOutFirstSheetOfSeed1(DrillState& state, Console& console);

}  // namespace tallywick::testing
