// The one way out of the drill. Esc, Ctrl+Break and fatal errors all throw
// this after the tunes have played and the front end has let go; `main` (or a
// test) catches it and returns the status. Nothing below `main` calls exit().
#pragma once

#include <string>

#include "console/exit_status.hpp"

namespace tallywick {

// What ended the program, for a record of the run that outlives it (the
// history says how a sheet was left).
enum class EndCause { Program, Break, DisplayClosed, FatalError };

struct ProgramEnd {
  int exitStatus = kExitNormal;
  // A fatal error's line as the screen shows it, for `main` to write again on
  // standard error once the display is given back (a window closes with it).
  std::string errorLine = {};
  EndCause cause = EndCause::Program;

  // The same line for a message, without the spaces that end it on screen.
  std::string errorMessage() const { return errorLine.substr(0, errorLine.find_last_not_of(' ') + 1); }
};

}  // namespace tallywick
