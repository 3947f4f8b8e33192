#include "console/window/blink.hpp"

#include <algorithm>

namespace tallywick {

namespace {

// Even half periods are the shown ones. At 300 ms the cursor is in its half period 2 and shown,
// blinking text in its half period 1 and hidden.
bool inFirstHalf(Nanos now, Nanos halfPeriod) {
  return (now / halfPeriod) % 2 == 0;
}

// On an exact multiple this gives a whole period, never zero, so a wait for the next change always
// has some length.
Nanos untilNextMultiple(Nanos now, Nanos period) {
  return period - now % period;
}

bool anyCellBlinks(const ScreenImage& image) {
  return std::any_of(image.cells.begin(), image.cells.end(),
                     [](const Cell& c) { return attributeBlinks(c.attribute); });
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
  return BlinkPhase{phase.textShown || !anyCellBlinks(image), phase.cursorShown || !image.cursorVisible};
}

Nanos untilBlinkChange(const ScreenImage& image, Nanos steadyNow) {
  // The text's half period is a whole number of the cursor's, so a visible
  // cursor's changes include every change of the text.
  if (image.cursorVisible) return untilNextMultiple(steadyNow, kCursorBlinkHalfPeriod);
  if (anyCellBlinks(image)) return untilNextMultiple(steadyNow, kTextBlinkHalfPeriod);
  return Nanos::max();
}

}  // namespace tallywick
