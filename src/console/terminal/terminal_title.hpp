// The terminal's title (the window's title bar, or a multiplexer's pane
// title), where its description says it can be set.
#pragma once

#include <string>
#include <string_view>

#include "console/program_title.hpp"

namespace tallywick {

struct TitleStrings {
  std::string start;  // before the title's text; empty where the title cannot be set
  std::string end;    // after it
  std::string save;   // keeps the title found, where the terminal has a stack of titles
  std::string restore;
  // Where there is no stack, what to leave behind instead of the program's title.
  std::string clear;
};

// From the description loaded by loadTerminalStrings: its status line strings
// (tsl, fsl, dsl) where it has them, or xterm's title sequence and title stack
// where it says it is an xterm-like terminal (XT), as xterm, VTE and tmux
// descriptions do.
TitleStrings loadTitleStrings();

// The bytes that show `title` ("" for the program's own title). Only printable
// ASCII is kept: a control code could end the sequence early.
std::string titleBytes(const TitleStrings& strings, std::string_view title);

}  // namespace tallywick
