// The screens the page must show, from the test machine: reads a script of
// input events and moments to look at (the end-to-end test's own, on
// standard input) and prints, for each moment, what the drill shows then.
//
// Input lines, times in milliseconds from the start, in order of time:
//   key <ms> <hex bytes of the PC key text>
//   f1 <ms>
//   look <ms> <name>
// Output, one line a look: <name> <cursor shown 0/1> <cursor row> <cursor
// column> <4000 hex digits: glyph and attribute byte of each cell, row by row>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "drill/controller.hpp"
#include "support/test_machine.hpp"

namespace {

using namespace tallywick;
using namespace std::chrono_literals;

struct Step {
  std::string what;
  long milliseconds = 0;
  std::string argument;
};

std::string keyText(const std::string& hex) {
  std::string text;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return text;
}

// The drill from the start, with every event before `look`, as it stands at `look`.
ScreenImage screenAt(const std::vector<Step>& steps, std::size_t look) {
  long lastEvent = 0;
  for (std::size_t i = 0; i < look; ++i)
    if (steps[i].what != "look") lastEvent = steps[i].milliseconds;
  testing::TestMachine machine(10h, std::chrono::milliseconds(steps[look].milliseconds - lastEvent));
  for (std::size_t i = 0; i < look; ++i) {
    const Step& step = steps[i];
    machine.at(std::chrono::milliseconds(step.milliseconds));
    if (step.what == "key") machine.key(keyText(step.argument));
    if (step.what == "f1") machine.pressF1();
  }
  try {
    machine.run([](Console& console) { runDrill(console, DrillOptions{1.0}); });
  } catch (const testing::ScriptExhausted&) {
  }
  return machine.frontEnd().lastPresented();
}

}  // namespace

int main() {
  std::vector<Step> steps;
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream fields(line);
    Step step;
    if (!(fields >> step.what >> step.milliseconds)) continue;
    fields >> step.argument;
    steps.push_back(step);
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].what != "look") continue;
    const ScreenImage screen = screenAt(steps, i);
    std::cout << steps[i].argument << ' ' << (screen.cursorVisible ? 1 : 0) << ' ' << screen.cursorRow << ' '
              << screen.cursorColumn << ' ';
    char hex[5];
    for (const Cell& cell : screen.cells) {
      std::snprintf(hex, sizeof hex, "%02x%02x", cell.glyph, cell.attribute);
      std::cout << hex;
    }
    std::cout << '\n';
  }
  return 0;
}
