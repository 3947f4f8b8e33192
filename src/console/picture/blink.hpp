// The PC's text screen blinks by counting display frames: the cursor every 8
// frames and blinking text every 16, at the 70 Hz of its 80 x 25 mode. The
// window keeps that rhythm so that both look as they did there.
#pragma once

#include <array>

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

// One flag a cell, in the order of ScreenImage::cells.
using CellChanges = std::array<bool, kScreenCells>;

// The cells whose picture differs between two images, each at its phase:
// those whose cell differs, the blinking ones when the text's phase flipped,
// and the cursor's old and new cells when where it is drawn changed (moved,
// shown, hidden, or its phase flipped). A cursor standing still in the same
// phase changes nothing.
CellChanges cellsThatChange(const ScreenImage& before, BlinkPhase phaseBefore, const ScreenImage& after,
                            BlinkPhase phaseAfter);

}  // namespace tallywick
