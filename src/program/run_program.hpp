// The program from its command line to its exit status: the options, the
// display, the drill, and what is said on standard error when it cannot start
// or ends with an error.
#pragma once

#include <functional>

#include "console/console.hpp"
#include "drill/controller.hpp"

namespace tallywick {

// Exit statuses besides the Console's own (0 at the end of the drill, 5 and 6
// after its fatal errors, 2 when it cannot start).
inline constexpr int kExitOutputFailed = 1;    // --help or --version could not be written
inline constexpr int kExitInternalError = 70;  // an unexpected exception (sysexits' EX_SOFTWARE)

using DrillRun = std::function<void(Console&, const DrillOptions&)>;

// `drill` is runDrill for the program; tests give a drill of their own.
int runProgram(int argc, char** argv, const DrillRun& drill);

}  // namespace tallywick
