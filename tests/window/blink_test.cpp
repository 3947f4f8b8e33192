/*
 * Checks the blinking of cursor and text as a function of time and screen image, without a window
 * or a real clock. blinkPhaseAt gives the bare rhythm; the other functions leave out whatever the
 * image does not show.
 */
#include "console/window/blink.hpp"

#include <gtest/gtest.h>

namespace tallywick {
namespace {

using std::chrono::milliseconds;

TEST(Blink, KeepsThePcsRhythmOfEightAndSixteenFrames) {
  // 8 frames of 70.086 Hz is 114.15 ms.
  EXPECT_NEAR(static_cast<double>(kCursorBlinkHalfPeriod.count()), 8e9 / 70.086, 1e4);
  struct Case {
    Nanos at;
    BlinkPhase expected;
  };
  // The first flag is the text's, the second the cursor's. The cursor turns at every 8 frames and
  // the text at every 16, so both are lit again at 32.
  const Case cases[] = {
      {Nanos{0}, {true, true}},
      {kCursorBlinkHalfPeriod - Nanos{1}, {true, true}},
      {kCursorBlinkHalfPeriod, {true, false}},
      {kTextBlinkHalfPeriod, {false, true}},
      {kTextBlinkHalfPeriod + kCursorBlinkHalfPeriod, {false, false}},
      {2 * kTextBlinkHalfPeriod, {true, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(blinkPhaseAt(c.at), c.expected) << c.at.count();
}

TEST(Blink, OnlyWhatTheImageShowsWakesTheWindow) {
  ScreenImage still;
  ScreenImage cursor;
  cursor.cursorVisible = true;
  ScreenImage blinking;
  // The attribute's top bit makes this one cell blink.
  blinking.at(3, 3).attribute = 0x8E;
  const Nanos at = milliseconds(50);

  EXPECT_FALSE(anythingBlinks(still));
  // The largest time means that no wake-up is needed.
  EXPECT_EQ(untilBlinkChange(still, at), Nanos::max());
  EXPECT_EQ(visibleBlinkPhase(still, kTextBlinkHalfPeriod + kCursorBlinkHalfPeriod), (BlinkPhase{true, true}));

  EXPECT_TRUE(anythingBlinks(cursor));
  EXPECT_EQ(untilBlinkChange(cursor, at), kCursorBlinkHalfPeriod - at);
  EXPECT_EQ(visibleBlinkPhase(cursor, kTextBlinkHalfPeriod + kCursorBlinkHalfPeriod), (BlinkPhase{true, false}));

  EXPECT_TRUE(anythingBlinks(blinking));
  EXPECT_EQ(untilBlinkChange(blinking, at), kTextBlinkHalfPeriod - at);
  EXPECT_EQ(untilBlinkChange(blinking, kCursorBlinkHalfPeriod + at), kCursorBlinkHalfPeriod - at);
  EXPECT_EQ(visibleBlinkPhase(blinking, kTextBlinkHalfPeriod + kCursorBlinkHalfPeriod), (BlinkPhase{false, true}));
}

}  // namespace
}  // namespace tallywick
