// The one line the user types: its editing keys, the room it takes on the row,
// and the cursor that shows only while it is typed.
#include "console/line_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc_keys.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::TestMachine;

const std::string kPrompt = "ENTER NEW HIGH VALUE--";

struct EditCase {
  const char* what;
  std::vector<std::string> keys;
  std::string line;
  std::string shown;  // row 25 from column 1
};

// The prompt takes columns 1 to 6, so typing starts at 7 and the cursor ends at 7 plus the line's
// length. The blanks at the end of shown matter: they prove that erased characters were wiped from
// the screen. Left arrow erases like Backspace, and of the characters tried only those from space
// to ~ enter the line.
TEST(LineInput, KeysEditTheLine) {
  const std::string left(key_text::kLeft);
  const std::string backspace(key_text::kBackspace);
  const std::string esc(key_text::kEsc);
  const std::string f2 = extendedKeyText(pc_key::kF1 + 1);
  const std::vector<EditCase> cases{
      {"digits", {"4", "2"}, "42", "PROMPT42 "},
      {"Backspace on an empty line", {backspace, "7"}, "7", "PROMPT7 "},
      {"Backspace", {"4", "2", backspace, "3"}, "43", "PROMPT43 "},
      {"Left arrow", {"4", "2", left, left, "9"}, "9", "PROMPT9  "},
      {"Esc after three digits", {"1", "2", "3", esc}, "", "PROMPT    "},
      {"Esc then more", {"1", "2", esc, "5"}, "5", "PROMPT5  "},
      {"letters and spaces", {" ", "a", "~"}, " a~", "PROMPT a~ "},
      {"keys that are ignored", {"1", f2, "\t", "\x7f", "\xe9", "\x1f", "2"}, "12", "PROMPT12 "},
  };
  for (const EditCase& c : cases) {
    TestMachine machine;
    machine.at(1s);
    for (const std::string& k : c.keys)
      machine.key(k);
    machine.key(std::string(key_text::kEnter));
    // The row ending in Esc expects an empty line, so an empty start could not tell that result
    // from an inputLine that did not finish.
    std::string line = "never returned";
    machine.run([&](Console& console) {
      console.locate(25, 1);
      line = console.inputLine("PROMPT");
    });
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(machine.row(25).substr(0, c.shown.size()), c.shown) << c.what;
    EXPECT_EQ(machine.console().printPosition(), (Position{25, 7 + static_cast<int>(c.line.size())})) << c.what;
  }
}

TEST(LineInput, TakesWhatFitsBeforeColumn80) {
  TestMachine machine;
  machine.at(1s).type(std::string(70, '7')).type("\b4\r");
  std::string line;
  machine.run([&](Console& console) {
    console.locate(24, 1);
    console.printText("the sheet's last row");
    console.locate(25, 3);
    // The prompt's 22 characters fill columns 3 to 24, which leaves 25 to 79 for typing. Column 80
    // stays blank for the cursor, so a full line does not scroll the row above away.
    line = console.inputLine(kPrompt);
  });
  // Columns 25 to 79 hold 55 characters; the rest was never taken, and
  // Backspace then "4" replace the last.
  EXPECT_EQ(line, std::string(54, '7') + "4");
  EXPECT_EQ(machine.row(25), "  " + kPrompt + std::string(54, '7') + "4 ");
  EXPECT_EQ(machine.row(24).substr(0, 20), "the sheet's last row") << "nothing scrolled";
  EXPECT_EQ(machine.console().printPosition(), (Position{25, 80}));
}

TEST(LineInput, RoomOnTheRow) {
  // The room is 80 minus the column, since column 80 is kept for the cursor; a line that starts
  // there has no room at all.
  const std::pair<int, int> cases[] = {{1, 79}, {25, 55}, {79, 1}, {80, 0}};
  for (const auto& [column, room] : cases)
    EXPECT_EQ(lineRoom(column), room) << "from column " << column;
}

// ---------------------------------------------------------------- the cursor

struct CursorCase {
  const char* what;
  void (*script)(TestMachine&);
  int exitStatus;  // -1: the line ended with Enter
};

TEST(LineInput, CursorHiddenHoweverItEnds) {
  const CursorCase cases[] = {
      {"Enter", [](TestMachine& m) { m.at(1s).type("12\r"); }, -1},
      {"the break mid-line", [](TestMachine& m) { m.at(1s).type("12").at(2s).pressBreak(); }, 0},
      {"the display closed mid-line", [](TestMachine& m) { m.at(1s).type("12").at(2s).closeDisplay(); }, 0},
  };
  for (const CursorCase& c : cases) {
    TestMachine machine;
    c.script(machine);
    // run gives -1 when the program returns by itself and 0 when the break or the closed display
    // ended it.
    const int status = machine.run([&](Console& console) {
      console.locate(25, 3);
      console.inputLine(kPrompt);
    });
    EXPECT_EQ(status, c.exitStatus) << c.what;
    EXPECT_TRUE(machine.frontEnd().lastPresented().cursorVisible) << c.what << ": shown while typing";
    // The last picture sent dates from the wait for keys, while screen is the state now. They
    // differ because the cursor is hidden after that wait, on the way out, even when the break or
    // the closed display cuts inputLine short.
    EXPECT_FALSE(machine.console().screen().cursorVisible) << c.what;
  }
}

// The stop-clock key does not reach the line: typing goes on, and the stop
// takes effect at the first stop point after Enter, with the cursor hidden.
TEST(LineInput, F1MidLineStopsAfterEnter) {
  struct Stopped {};
  TestMachine machine;
  machine.at(1s).type("2").at(2s).pressF1().at(3s).type("0\r");
  std::string line;
  bool stopped = false;
  // Starts as true so that a handler that never runs fails the check instead of passing it.
  bool cursorShownAtTheStop = true;
  machine.run([&](Console& console) {
    console.setKeyTrap([&] {
      cursorShownAtTheStop = machine.console().screen().cursorVisible;
      throw Stopped{};
    });
    console.armKeyTrap();
    console.locate(25, 3);
    try {
      // The press at 2 s falls between the two digits and only becomes pending. inputLine returns
      // and line is set before stopPoint delivers the press and the handler throws.
      line = console.inputLine(kPrompt);
      stopPoint(console);
    } catch (const Stopped&) {
      stopped = true;
    }
  });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(line, "20") << "the press took nothing from the line";
  EXPECT_FALSE(cursorShownAtTheStop);
  EXPECT_EQ(machine.frontEnd().lastPresented().cursorColumn, 27) << "the cursor followed the typing";
}

}  // namespace
}  // namespace tallywick
