// tallywick: an addition drill for a young child, on a PC-style text screen
// in the terminal or in a window of its own.
#include "drill/controller.hpp"
#include "program/run_program.hpp"

int main(int argc, char** argv) {
  return tallywick::runProgram(argc, argv, [](tallywick::Console& console, const tallywick::DrillOptions& options) {
    tallywick::runDrill(console, options);
  });
}
