#include "drill/drill_fixture.hpp"

#include "drill/controller.hpp"
#include "drill/generate_problems.hpp"
#include "drill/title_setup.hpp"

namespace tallywick::testing {

DrillState setUpWithSeed1(Console& console) {
  DrillState state;
  setUpDrill(
      state, console, [] {}, 1.0);
  return state;
}

std::vector<SheetSums> sheetSumsOfSeed1(int sheets) {
  TestMachine machine;
  DrillState state = setUpWithSeed1(machine.console());
  std::vector<SheetSums> all;
  for (int sheet = 0; sheet < sheets; ++sheet) {
    generateProblems(state, machine.console());
    SheetSums sums{};
    for (int k = 1; k <= kProblemsPerSheet; ++k)
      sums[static_cast<std::size_t>(k - 1)] = static_cast<int>(state.sheet[k].sum);
    all.push_back(sums);
  }
  return all;
}

std::string extendedKey(int code) {
  return std::string{'\0', static_cast<char>(code)};
}

}  // namespace tallywick::testing
