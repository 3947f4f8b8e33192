/*
 * Turns however the drill stops into an exit status and a line of text. runToEnd calls the drill
 * once and sorts what it throws, asking whyResourcesLacked about a standard exception before
 * calling it an internal error. Neither function prints or keeps anything between calls.
 */
#include "program/run_to_end.hpp"

#include <exception>
#include <new>
#include <system_error>

#include "console/exit_status.hpp"
#include "console/program_end.hpp"

namespace tallywick {

std::string whyResourcesLacked(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return "there is not enough memory for it to run";
  if (const auto* failure = dynamic_cast<const std::system_error*>(&e)) {
    const std::error_code code = failure->code();
    // A std::thread that cannot be started throws system_error with
    // resource_unavailable_try_again; other codes, such as a missing file, fall through to the
    // empty answer.
    if (code == std::errc::resource_unavailable_try_again || code == std::errc::not_enough_memory)
      return std::string("there is not enough memory, or room for another thread, for it to run (") + e.what() + ")";
  }
  return {};
}

DrillOutcome runToEnd(const std::function<void()>& drill) {
  try {
    drill();
    return DrillOutcome{kExitInternalError, "the drill ended without its end"};
  } catch (const ProgramEnd& end) {
    return DrillOutcome{end.exitStatus, end.errorMessage()};
  } catch (const std::exception& e) {
    if (const std::string lacked = whyResourcesLacked(e); !lacked.empty())
      return DrillOutcome{kExitCannotStart, "cannot start: " + lacked};
    return DrillOutcome{kExitInternalError, std::string("unexpected error: ") + e.what()};
  } catch (...) {
    return DrillOutcome{kExitInternalError, "unexpected error of an unknown kind"};
  }
}

}  // namespace tallywick
