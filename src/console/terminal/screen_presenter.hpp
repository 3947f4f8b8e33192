// Turns the drill's screen image into the bytes a terminal needs, sending
// only the cells that differ from what the terminal already shows. Pure: the
// terminal's control strings are looked up once and handed in, so tests can
// check the exact bytes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/ports.hpp"
#include "console/terminal/colour_map.hpp"

namespace tallywick {

// The control strings of one terminal, expanded for every cell and colour.
struct TerminalStrings {
  std::vector<std::string> moveTo;            // by ScreenImage::cellIndex
  std::array<std::string, 16> setForeground;  // by terminal colour
  std::array<std::string, 8> setBackground;
  std::array<std::string, 256> glyphs;  // by code page 437 byte
  std::string resetLook;
  std::string bold;
  std::string blink;
  std::string hideCursor;
  std::string showCursor;
  std::string clearAll;
  std::string enterFullScreen;  // empty where the terminal has no separate full-screen page
  std::string leaveFullScreen;
  // The keypad's application mode, on while the drill runs: without it tmux
  // and some terminals send keypad Enter as a line feed, which is no Enter.
  std::string keypadTransmit;
  std::string keypadLocal;
  int colours = 0;
};

// What the terminal shows, as far as the bytes sent so far tell.
struct TerminalView {
  ScreenImage shown;        // as sent: a glyph that cannot be seen went out as a space
  bool cellsKnown = false;  // false: the next present paints every cell
  std::optional<CellLook> pen;
  std::optional<std::size_t> cursorCell;  // where the terminal's cursor stands, by cell index
  std::optional<bool> cursorShown;
};

// The bytes that bring the terminal from `view` to `image`; updates `view`.
// Nothing at all when nothing differs.
std::string presentImage(const TerminalStrings& strings, TerminalView& view, const ScreenImage& image);

// The last screen as lines for the normal screen, so that it stays in view
// above the shell's prompt once the program has ended: the reset look, then
// rows 1 to lastScreenRowCount. The front end keeps the same lines row by row
// as the image changes (renderImageRow), ready for any way of ending.
std::string renderImageLines(const TerminalStrings& strings, const ScreenImage& image);
// One of those lines (row from 1), starting from the reset look.
std::string renderImageRow(const TerminalStrings& strings, const ScreenImage& image, int row);
// The rows the last screen keeps: blank rows at the bottom are left out, so
// that on a terminal of exactly 25 rows the prompt takes one of them instead
// of pushing the top row away.
int lastScreenRowCount(const ScreenImage& image);

}  // namespace tallywick
