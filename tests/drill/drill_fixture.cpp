/*
 * Prepares the drill with a fixed seed, so that a test can work out the coming sums and script its
 * answers, and records what passes through the front end. Presenting and waiting are noted first
 * and then handed on to the machine; titles are only recorded.
 */
#include "drill/drill_fixture.hpp"

#include "console/pc_keys.hpp"
#include "drill/generate_problems.hpp"
#include "drill/title_setup.hpp"

namespace tallywick::testing {

DrillState setUpWithSeed1(Console& console) {
  DrillState state;
  setUpDrill(
      state, console, [] {}, 1.0);
  return state;
}

DrillState preparedState() {
  TestMachine scratch;
  return setUpWithSeed1(scratch.console());
}

std::vector<SheetSums> sheetSumsOfSeed1(int sheets) {
  TestMachine machine;
  DrillState state = setUpWithSeed1(machine.console());
  std::vector<SheetSums> all;
  // Set up once, outside the loop: sheet 2 depends on the draws sheet 1 has used.
  for (int sheet = 0; sheet < sheets; ++sheet) {
    generateProblems(state, machine.console());
    SheetSums sums{};
    // Problems count from 1 and the array from 0.
    for (int k = 1; k <= kProblemsPerSheet; ++k)
      sums[static_cast<std::size_t>(k - 1)] = static_cast<int>(state.sheet[k].sum);
    all.push_back(sums);
  }
  return all;
}

std::string thenEnter(const std::string& text) {
  return text + std::string(key_text::kEnter);
}

std::string glyphs(const Console& console, int row, int from, int to) {
  std::string text;
  for (int c = from; c <= to; ++c)
    text += static_cast<char>(console.screen().at(row, c).glyph);
  return text;
}

void WatchingFrontEnd::present(const ScreenImage& image) {
  if (onPresent) onPresent(machine_.clock().now(), image);
  machine_.frontEnd().present(image);
}

void WatchingFrontEnd::waitForInput(Nanos timeout) {
  waits.push_back(machine_.clock().now());
  machine_.frontEnd().waitForInput(timeout);
}

void WatchingFrontEnd::setTitle(std::string_view title) {
  titles.emplace_back(machine_.clock().now(), title);
}

}  // namespace tallywick::testing
