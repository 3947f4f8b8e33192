// The editing rules of the one line the drill lets the user type (the largest
// sum): which keys type, which erase, and how much fits. The Console applies
// them to the screen in Console::inputLine.
#pragma once

#include <string_view>

namespace tallywick {

// A line holds at most this many characters, whatever room the row has.
inline constexpr int kLineCapacity = 255;

enum class LineKey {
  Type,       // a character 32 to 126: appended while there is room
  EraseLast,  // Backspace or Left
  EraseAll,   // Esc
  Finish,     // Enter
  Ignore,     // every other key
};

LineKey lineKeyOf(std::string_view key);

// How many characters fit from `column` on. The last column stays free: a
// character there would move the print position to the next row, which from
// row 25 scrolls the sheet.
int lineRoom(int column);

}  // namespace tallywick
