// The program from its command line to its exit status: the options, the
// display, the drill, and what is said on standard error when it cannot start
// or ends with an error.
#pragma once

#include <functional>

#include "console/console.hpp"
#include "console/exit_status.hpp"
#include "drill/controller.hpp"
#include "program/run_to_end.hpp"

namespace tallywick {

using DrillRun = std::function<void(Console&, const DrillOptions&)>;

// `drill` is runDrill for the program; tests give a drill of their own.
int runProgram(int argc, char** argv, const DrillRun& drill);

}  // namespace tallywick
