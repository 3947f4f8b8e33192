/*
 * Checks when text and cursor blink and which cells that makes the window redraw, using hand-built
 * screens and fixed times. The first test gets the phase from elapsed time; the second narrows it
 * to what a screen shows and asks how long nothing will change. The last compares two screens,
 * each under its own phase, cell by cell. A BlinkPhase is written with the text first and the
 * cursor second, true meaning lit.
 */
#include "console/picture/blink.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tallywick {
namespace {

using std::chrono::milliseconds;

TEST(Blink, PcRhythmOf8And16Frames) {
  // 8 frames of 70.086 Hz is 114.15 ms.
  EXPECT_NEAR(static_cast<double>(kCursorBlinkHalfPeriod.count()), 8e9 / 70.086, 1e4);
  struct Case {
    Nanos at;
    BlinkPhase expected;
  };
  // A text half period lasts two cursor half periods, and a phase flips exactly when its half
  // period ends. At text plus cursor, three cursor half periods have passed, so both are dark.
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

TEST(Blink, OnlyShownBlinkWakes) {
  ScreenImage still;
  ScreenImage cursor;
  cursor.cursorVisible = true;
  ScreenImage blinking;
  blinking.at(3, 3).attribute = 0x8E;
  const Nanos at = milliseconds(50);

  EXPECT_FALSE(anythingBlinks(still));
  EXPECT_EQ(untilBlinkChange(still, at), Nanos::max());
  // Both phases are dark at this moment, but a part that is not on the screen counts as lit.
  EXPECT_EQ(visibleBlinkPhase(still, kTextBlinkHalfPeriod + kCursorBlinkHalfPeriod), (BlinkPhase{true, true}));

  EXPECT_TRUE(anythingBlinks(cursor));
  EXPECT_EQ(untilBlinkChange(cursor, at), kCursorBlinkHalfPeriod - at);
  EXPECT_EQ(visibleBlinkPhase(cursor, kTextBlinkHalfPeriod + kCursorBlinkHalfPeriod), (BlinkPhase{true, false}));

  EXPECT_TRUE(anythingBlinks(blinking));
  EXPECT_EQ(untilBlinkChange(blinking, at), kTextBlinkHalfPeriod - at);
  // The text has spent one cursor half period and 50 ms of its two, so about 64 ms remain.
  EXPECT_EQ(untilBlinkChange(blinking, kCursorBlinkHalfPeriod + at), kCursorBlinkHalfPeriod - at);
  EXPECT_EQ(visibleBlinkPhase(blinking, kTextBlinkHalfPeriod + kCursorBlinkHalfPeriod), (BlinkPhase{false, true}));
}

std::vector<std::pair<int, int>> cellsOf(const CellChanges& changes) {
  std::vector<std::pair<int, int>> cells;
  // The index runs along a row before the next one begins, and cells count from 1: index
  // kScreenColumns is {2, 1}. Expected lists need the same order.
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (changes[i])
      cells.emplace_back(static_cast<int>(i) / kScreenColumns + 1, static_cast<int>(i) % kScreenColumns + 1);
  }
  return cells;
}

// What the window redraws when it looks again: nothing while nothing shown
// changes, however often it looks.
TEST(Blink, RedrawsOnlyCellsThatChange) {
  ScreenImage text;
  text.at(2, 5).glyph = '7';
  text.at(3, 3).attribute = 0x8E;  // blinks
  ScreenImage cursor = text;
  cursor.cursorVisible = true;
  cursor.cursorRow = 10;
  cursor.cursorColumn = 20;
  ScreenImage moved = cursor;
  moved.cursorColumn = 21;
  ScreenImage typed = cursor;
  typed.at(10, 20).glyph = '4';
  constexpr BlinkPhase kBoth{true, true};
  constexpr BlinkPhase kCursorDark{true, false};
  constexpr BlinkPhase kTextDark{false, true};
  using Cells = std::vector<std::pair<int, int>>;
  // The reference members avoid copying the screens. Brace initialisation of this aggregate keeps
  // the temporary ScreenImage{} in the last row alive as long as cases; with a constructor here it
  // would dangle.
  struct Case {
    const char* what;
    const ScreenImage& before;
    BlinkPhase phaseBefore;
    const ScreenImage& after;
    BlinkPhase phaseAfter;
    Cells expected;
  };
  const Case cases[] = {
      {"nothing changes", text, kBoth, text, kBoth, {}},
      {"a shown cursor stands still", cursor, kBoth, cursor, kBoth, {}},
      {"a dark cursor stands still", cursor, kCursorDark, cursor, kCursorDark, {}},
      {"the cursor's phase flips", cursor, kBoth, cursor, kCursorDark, {{10, 20}}},
      {"the cursor's phase flips back", cursor, kCursorDark, cursor, kBoth, {{10, 20}}},
      {"the cursor moves", cursor, kBoth, moved, kBoth, {{10, 20}, {10, 21}}},
      {"the cursor shows", text, kBoth, cursor, kBoth, {{10, 20}}},
      {"a glyph under it changes", cursor, kCursorDark, typed, kCursorDark, {{10, 20}}},
      {"the text's phase flips", text, kBoth, text, kTextDark, {{3, 3}}},
      {"a glyph changes", ScreenImage{}, kBoth, text, kBoth, {{2, 5}, {3, 3}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cellsOf(cellsThatChange(c.before, c.phaseBefore, c.after, c.phaseAfter)), c.expected) << c.what;
}

}  // namespace
}  // namespace tallywick
