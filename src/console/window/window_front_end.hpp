// The drill in a window of its own, for a desktop without a terminal.
#pragma once

#include <memory>

#include "console/ports.hpp"

namespace tallywick {

// Opens the window with the PC text screen's font and colours. Throws
// std::runtime_error with a one-line reason when it cannot (the font is
// missing, no display answers).
std::unique_ptr<FrontEnd> openWindowFrontEnd();

}  // namespace tallywick
