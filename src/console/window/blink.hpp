// The PC's text screen blinks by counting display frames: the cursor every 8
// frames and blinking text every 16, at the 70 Hz of its 80 x 25 mode. The
// window keeps that rhythm so that both look as they did there.
#pragma once

#include "console/ports.hpp"

namespace tallywick {

// 8 and 16 frames of the VGA text mode's 70.086 Hz (25.175 MHz / 800 / 449).
inline constexpr Nanos kCursorBlinkHalfPeriod{114'150'000};
inline constexpr Nanos kTextBlinkHalfPeriod{2 * kCursorBlinkHalfPeriod};

struct BlinkPhase {
  bool textShown = true;    // blinking cells show their glyph, else only their background
  bool cursorShown = true;  // a visible cursor is drawn, else it is in its dark half

  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

// The phase at a moment of the monotonic clock.
BlinkPhase blinkPhaseAt(Nanos steadyNow);

// True when the picture changes with the phase: some cell blinks or the cursor shows.
bool anythingBlinks(const ScreenImage& image);

// The phase at a moment with the parts that `image` does not show set to
// shown, so that two moments compare equal when the picture is the same.
BlinkPhase visibleBlinkPhase(const ScreenImage& image, Nanos steadyNow);

// How long after `steadyNow` the picture of `image` next changes by blinking
// alone; Nanos::max() when nothing in it blinks.
Nanos untilBlinkChange(const ScreenImage& image, Nanos steadyNow);

}  // namespace tallywick
