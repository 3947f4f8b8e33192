// However a drill ends, the program and the page get the same status and
// the same line for it from the one helper they share.
#include "program/run_to_end.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "console/exit_status.hpp"
#include "console/program_end.hpp"

namespace tallywick {
namespace {

struct EndCase {
  const char* name;
  std::function<void()> drill;
  int status;
  std::string message;
};

TEST(RunToEnd, EveryWayOfEndingHasItsStatus) {
  const EndCase cases[] = {
      {"Esc", [] { throw ProgramEnd{}; }, kExitNormal, ""},
      {"fatal error",
       [] {
         throw ProgramEnd{5, "Error 5  at pgm-ctr: 1  "};
       },
       5, "Error 5  at pgm-ctr: 1"},
      {"standard exception", [] { throw std::runtime_error("no memory for the sheet"); }, kExitInternalError,
       "unexpected error: no memory for the sheet"},
      {"anything else thrown", [] { throw 42; }, kExitInternalError, "unexpected error of an unknown kind"},
      {"a drill that returns", [] {}, kExitInternalError, "the drill ended without its end"},
  };
  for (const EndCase& c : cases) {
    const DrillOutcome outcome = runToEnd(c.drill);
    EXPECT_EQ(outcome.exitStatus, c.status) << c.name;
    EXPECT_EQ(outcome.message, c.message) << c.name;
  }
}

}  // namespace
}  // namespace tallywick
