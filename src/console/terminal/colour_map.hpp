// The PC text palette on a terminal. The PC numbers its colours with blue as
// 1 and red as 4; terminals (ANSI, curses) the other way round, so each
// colour is mapped once here.
#pragma once

#include <cstdint>

namespace tallywick {

// Terminal colour number (0 to 15) of a PC colour (0 to 15).
int terminalColourOf(int pcColour);

// How one PC attribute is drawn on a terminal with `terminalColours` colours.
// With sixteen colours the bright ones are colours 8 to 15; with eight they
// are the dark ones in bold; with fewer there is no colour at all.
struct CellLook {
  int foreground = -1;  // terminal colour, or -1 for the terminal's own
  int background = -1;
  bool bold = false;
  bool blink = false;

  friend bool operator==(const CellLook&, const CellLook&) = default;
};

CellLook lookOfAttribute(std::uint8_t attribute, int terminalColours);

}  // namespace tallywick
