// The one way the drill is run to its end, by the program and by the page:
// however it ends (its own end, a fatal error, an unexpected exception) the
// caller gets the exit status and the line to show for it.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace tallywick {

struct DrillOutcome {
  int exitStatus = 0;
  // What to say after the end: a fatal error's line, the reason of an
  // unexpected error, or nothing after a normal end.
  std::string message;
};

// Runs `drill`, which ends only by throwing ProgramEnd, and catches whatever
// it throws. `drill` builds the Console itself, so that a failure to do so
// ends the same way as one inside the drill.
DrillOutcome runToEnd(const std::function<void()>& drill);

// Why the machine's limits kept the program from running (no memory, no room
// for a thread), or nothing when `e` is a fault of the program's own. Such a
// start is one that cannot be made, not an unexpected error.
std::string whyResourcesLacked(const std::exception& e);

}  // namespace tallywick
