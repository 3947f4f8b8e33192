#include "program/run_to_end.hpp"

#include <exception>

#include "console/program_end.hpp"
#include "program/exit_status.hpp"

namespace tallywick {

DrillOutcome runToEnd(const std::function<void()>& drill) {
  try {
    drill();
    return DrillOutcome{kExitInternalError, "the drill ended without its end"};
  } catch (const ProgramEnd& end) {
    return DrillOutcome{end.exitStatus, end.errorMessage()};
  } catch (const std::exception& e) {
    return DrillOutcome{kExitInternalError, std::string("unexpected error: ") + e.what()};
  } catch (...) {
    return DrillOutcome{kExitInternalError, "unexpected error of an unknown kind"};
  }
}

}  // namespace tallywick
