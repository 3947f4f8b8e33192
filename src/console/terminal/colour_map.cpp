/*
 * Splits a PC attribute into blink and two colours, renumbered through a table that swaps the red
 * and blue bits.
 */
#include "console/terminal/colour_map.hpp"

#include <array>

#include "console/ports.hpp"

namespace tallywick {

namespace {

constexpr int kBrightBit = 8;
// PC order black, blue, green, cyan, red, magenta, brown, grey in ANSI order.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// Bright blue, 9, looks up 1, gets 4 and keeps its bright bit: 12.
int terminalColourOf(int pcColour) {
  return kAnsiOfPc[static_cast<std::size_t>(pcColour & 7)] | (pcColour & kBrightBit);
}

CellLook lookOfAttribute(std::uint8_t attribute, int terminalColours) {
  const int foreground = attributeForeground(attribute);
  CellLook look;
  look.blink = attributeBlinks(attribute);
  if (terminalColours >= 16) {
    look.foreground = terminalColourOf(foreground);
  } else {
    // Bold is set even below eight colours, so brightness survives where colour cannot.
    look.bold = (foreground & kBrightBit) != 0;
    if (terminalColours >= 8) look.foreground = terminalColourOf(foreground & 7);
  }
  if (terminalColours >= 8) look.background = terminalColourOf(attributeBackground(attribute));
  return look;
}

}  // namespace tallywick
