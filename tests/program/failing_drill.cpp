// The program's own start and end around a drill that fails on purpose, as
// TALLYWICK_FAILURE says: "fatal" (a fatal error 5), "exception" (a standard
// exception), "unknown" (anything else thrown) or "return" (a drill that
// returns instead of ending). It shows a line and waits for a key first, so
// the display is set up when it fails.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "program/run_program.hpp"

int main(int argc, char** argv) {
  using namespace tallywick;
  const char* chosen = std::getenv("TALLYWICK_FAILURE");
  const std::string failure = chosen != nullptr ? chosen : "";
  return runProgram(argc, argv, [&](Console& console, const DrillOptions&) {
    console.locate(3, 5);
    console.printText("a drill that fails");
    console.waitKey();
    if (failure == "fatal") console.fatalError(kErrorIllegalArgument, FaultSite::Locate);
    if (failure == "exception") throw std::runtime_error("the test drill's own failure");
    if (failure == "unknown") throw 42;
  });
}
