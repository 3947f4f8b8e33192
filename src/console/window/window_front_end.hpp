// The drill in a window of its own, for a desktop without a terminal.
#pragma once

#include <memory>

#include "console/ports.hpp"

namespace tallywick {

// The program's door to the window: loads the SDL module (console/sdl) and
// opens the window in it. Throws std::runtime_error with a one-line reason
// when it cannot (the module or SDL is missing, the font is missing, no
// display answers).
std::unique_ptr<FrontEnd> openWindowFrontEnd();

// The module's side of that door, where SDL is: opens the window with the PC
// text screen's font and colours. Throws as openWindowFrontEnd does.
std::unique_ptr<FrontEnd> openSdlWindowFrontEnd();

}  // namespace tallywick
