// What the terminal type (TERM) says about this terminal, read once from its
// terminfo description: the control strings for the screen, and the
// sequences its keys send.
#pragma once

#include <string>
#include <vector>

#include "console/terminal/glyph_text.hpp"
#include "console/terminal/key_decoder.hpp"
#include "console/terminal/screen_presenter.hpp"

namespace tallywick {

// Reads the description of $TERM for the terminal on `fd`. Throws
// std::runtime_error with a one-line reason when there is none or when it
// cannot place the cursor.
TerminalStrings loadTerminalStrings(int fd, TerminalCharset charset);

// A string capability of the loaded description without parameters, ready
// to send (its delay markers taken out), or "" when it has none; and whether
// it has a boolean capability. For strings beyond the ones loaded above, such
// as the title's. Call after loadTerminalStrings.
std::string terminfoString(const char* name);
bool terminfoFlag(const char* name);

// The key sequences of the loaded description, F1 and its modified forms
// first. Call after loadTerminalStrings.
std::vector<KeySequence> loadTerminalKeySequences();

}  // namespace tallywick
