/*
 * Derives blinking from the clock time alone: no phase is stored, so the same time gives the same
 * answer wherever it is asked. From an image and a time it tells what is shown, how long that
 * stays true, and which cells differ between two images and their phases.
 */
#include "console/picture/blink.hpp"

#include <algorithm>
#include <optional>

namespace tallywick {

namespace {

bool inFirstHalf(Nanos now, Nanos halfPeriod) {
  return (now / halfPeriod) % 2 == 0;
}

// The result is never 0 for a time from 0 up: with a period of 10, time 23 gives 7 and time 20
// gives the full 10, so a wait always moves on.
Nanos untilNextMultiple(Nanos now, Nanos period) {
  return period - now % period;
}

bool anyCellBlinks(const ScreenImage& image) {
  return std::any_of(image.cells.begin(), image.cells.end(),
                     [](const Cell& c) { return attributeBlinks(c.attribute); });
}

// The cell where the cursor is drawn, if it is drawn at all.
std::optional<std::size_t> drawnCursor(const ScreenImage& image, BlinkPhase phase) {
  if (!image.cursorVisible || !phase.cursorShown) return std::nullopt;
  // Rows and columns count from 1. A cursor off the screen counts as not drawn, which keeps its
  // index out of the cell arrays.
  if (image.cursorRow < 1 || image.cursorRow > kScreenRows || image.cursorColumn < 1 ||
      image.cursorColumn > kScreenColumns) {
    return std::nullopt;
  }
  return ScreenImage::cellIndex(image.cursorRow, image.cursorColumn);
}

}  // namespace

BlinkPhase blinkPhaseAt(Nanos steadyNow) {
  return BlinkPhase{inFirstHalf(steadyNow, kTextBlinkHalfPeriod), inFirstHalf(steadyNow, kCursorBlinkHalfPeriod)};
}

bool anythingBlinks(const ScreenImage& image) {
  return image.cursorVisible || anyCellBlinks(image);
}

BlinkPhase visibleBlinkPhase(const ScreenImage& image, Nanos steadyNow) {
  const BlinkPhase phase = blinkPhaseAt(steadyNow);
  // A part that is not in the image counts as shown, so its phase does not flip while nothing
  // visible changes.
  return BlinkPhase{phase.textShown || !anyCellBlinks(image), phase.cursorShown || !image.cursorVisible};
}

Nanos untilBlinkChange(const ScreenImage& image, Nanos steadyNow) {
  // The text's half period is a whole number of the cursor's, so a visible
  // cursor's changes include every change of the text.
  if (image.cursorVisible) return untilNextMultiple(steadyNow, kCursorBlinkHalfPeriod);
  if (anyCellBlinks(image)) return untilNextMultiple(steadyNow, kTextBlinkHalfPeriod);
  // The largest duration stands for "no change to come"; adding it to a clock time would overflow.
  return Nanos::max();
}

CellChanges cellsThatChange(const ScreenImage& before, BlinkPhase phaseBefore, const ScreenImage& after,
                            BlinkPhase phaseAfter) {
  CellChanges changed{};
  const bool textPhaseFlipped = phaseBefore.textShown != phaseAfter.textShown;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    // The new image's attribute is enough, because the blink test only decides for cells that
    // compare equal in both images.
    changed[i] = before.cells[i] != after.cells[i] || (textPhaseFlipped && attributeBlinks(after.cells[i].attribute));
  }
  const std::optional<std::size_t> cursorBefore = drawnCursor(before, phaseBefore);
  const std::optional<std::size_t> cursorAfter = drawnCursor(after, phaseAfter);
  // A cursor that moves marks its old and new cells, one that appears or vanishes marks a single
  // cell, and one that stays put marks none.
  if (cursorBefore != cursorAfter) {
    if (cursorBefore) changed[*cursorBefore] = true;
    if (cursorAfter) changed[*cursorAfter] = true;
  }
  return changed;
}

}  // namespace tallywick
