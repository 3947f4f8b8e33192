// The drill on a text terminal: what `main` needs to start it there.
#pragma once

#include <memory>

#include "console/ports.hpp"

namespace tallywick {

// True when standard input and standard output are both a terminal; the
// terminal front end needs both.
bool standardStreamsAreTerminals();

// Takes over the terminal on standard input and output. Throws
// std::runtime_error with a one-line reason when it cannot. Destroying the
// front end gives the terminal back even when finish() never ran.
std::unique_ptr<FrontEnd> openTerminalFrontEnd();

}  // namespace tallywick
