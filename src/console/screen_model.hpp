// The text screen as the printing rules leave it: the cells and the cursor,
// the current colour and the print position. Plain data and free functions,
// so every rule can be tested by a table; the Console adds the fatal errors,
// the break and the wiring to a front end.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/ports.hpp"

namespace tallywick {

struct Position {
  int row = 1;
  int column = 1;
  friend bool operator==(const Position&, const Position&) = default;
};

struct ScreenModel {
  ScreenImage image = blankImage();
  std::uint8_t attribute = 0x07;  // grey on black, as a PC starts
  Position position;
  bool changed = true;  // since a front end last mirrored the cells

  static ScreenImage blankImage();
};

// All cells spaces in the current colour; the position to row 1, column 1.
void blankScreen(ScreenModel& screen);

// Foreground 0-31 (16-31 blink), background 0-15 (8-15 as 0-7); an omitted
// part keeps its value. False, and nothing changed, when a part is out of
// range.
bool applyColour(ScreenModel& screen, std::optional<int> foreground, std::optional<int> background);

// False, and the position kept, when the cell is off the screen.
bool moveTo(ScreenModel& screen, int row, int column);

// The text at the print position: on the next row first when it does not fit
// the rest of this one; control codes act instead of showing.
void writeText(ScreenModel& screen, std::string_view text);

// One glyph at the print position, without the fit test or control codes.
void writeGlyph(ScreenModel& screen, std::uint8_t glyph);

// Column 1 of the next row; from rows 24 and 25 rows 1 to 24 scroll up.
// Row 25 never scrolls.
void advanceLine(ScreenModel& screen);

}  // namespace tallywick
