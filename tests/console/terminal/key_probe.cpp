// A small program on the real terminal front end, for the end-to-end tests of
// the front end itself: it shows every glyph and colour, then writes the
// bytes of each key it reads on row 22, so a test can send what a terminal
// sends and read back the PC key text. "q" ends it, "e" ends it by a fatal
// error, "a" aborts it as a crash would; "t" sets a title, "T" the program's
// own.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "console/console.hpp"
#include "console/player/clocked_sound.hpp"
#include "console/system_clock.hpp"
#include "console/terminal/terminal_front_end.hpp"

namespace {

using namespace tallywick;

bool isControlForPrint(int code) {
  return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

void drawPattern(Console& console) {
  console.clearScreen();
  console.setColour(14, 0);
  console.locate(1, 1);
  console.printText("key probe");
  for (int code = 1; code < 256; ++code) {
    if (isControlForPrint(code)) continue;
    console.locate(3 + code / 32, 1 + (code % 32) * 2);
    console.printText(console.charText(code));
  }
  for (int colour = 0; colour < 16; ++colour) {
    console.setColour(colour, 0);
    console.locate(12, 1 + colour * 2);
    console.printText("X");
  }
  console.setColour(16 + 12, 1);
  console.locate(13, 1);
  console.printText("B");
  console.setColour(14, 0);
}

std::string hexOf(const std::string& key) {
  std::string out = "key:";
  char part[8];
  for (const char c : key) {
    std::snprintf(part, sizeof part, " %02X", static_cast<unsigned char>(c));
    out += part;
  }
  return out + std::string(20 - std::min<std::size_t>(out.size(), 20), ' ');
}

void run(Console& console) {
  drawPattern(console);
  int count = 0;
  for (;;) {
    const std::string key = console.waitKey();
    ++count;
    console.locate(22, 1);
    console.printText(hexOf(key));
    console.locate(23, 1);
    console.printText("keys read:");
    console.printNumber(count);
    if (key == "q") console.endProgram(0);
    if (key == "e") console.locate(26, 1);
    if (key == "a") std::abort();
    if (key == "t") console.setTitle("probe title");
    if (key == "T") console.setTitle("");
  }
}

}  // namespace

int main() {
  std::unique_ptr<FrontEnd> frontEnd;
  try {
    frontEnd = openTerminalFrontEnd();
  } catch (const std::runtime_error& e) {
    std::cerr << "key_probe: " << e.what() << '\n';
    return kExitCannotStart;
  }
  SystemClock clock;
  ClockedSound sound(clock);
  Console console(*frontEnd, clock, sound);
  try {
    run(console);
  } catch (const ProgramEnd& end) {
    return end.exitStatus;
  }
  return EXIT_FAILURE;
}
