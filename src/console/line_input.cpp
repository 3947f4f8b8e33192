/*
 * Lets the user type and correct one line on the screen. Console::inputLine waits for keys,
 * lineKeyOf sorts them, and the text and the screen change together, one character at a time, so
 * that erasing always matches what is shown.
 */
#include "console/line_input.hpp"

#include <algorithm>

#include "console/console.hpp"
#include "console/pc_keys.hpp"

namespace tallywick {

LineKey lineKeyOf(std::string_view key) {
  if (key == key_text::kEnter) return LineKey::Finish;
  if (key == key_text::kBackspace || key == key_text::kLeft) return LineKey::EraseLast;
  if (key == key_text::kEsc) return LineKey::EraseAll;
  // The size test keeps out extended keys, and the range keeps out accented letters.
  if (key.size() == 1 && key[0] >= ' ' && key[0] <= '~') return LineKey::Type;
  return LineKey::Ignore;
}

// Column 1 leaves 79 characters and column 80 leaves none.
int lineRoom(int column) {
  return std::clamp(kScreenColumns - column, 0, kLineCapacity);
}

namespace {

// The cursor shows only while the line is typed, and is put back however the
// typing ends: Enter, the break, or anything thrown from a wait.
class CursorShown {
 public:
  explicit CursorShown(Console& console) : console_(console), wasVisible_(console.setCursorVisible(true)) {}
  ~CursorShown() { console_.setCursorVisible(wasVisible_); }
  CursorShown(const CursorShown&) = delete;
  CursorShown& operator=(const CursorShown&) = delete;

 private:
  Console& console_;
  bool wasVisible_;
};

// One place back, from column 1 to column 80 of the row above.
void stepBack(Console& console) {
  const Position at = console.printPosition();
  if (at.column > 1) {
    console.locate(at.row, at.column - 1);
  } else {
    console.locate(at.row - 1, kScreenColumns);
  }
}

void eraseLastTyped(Console& console, std::string& line) {
  // Printing the blank moves the position on again, hence the second step back.
  line.pop_back();
  stepBack(console);
  console.printText(" ");
  stepBack(console);
}

}  // namespace

std::string Console::inputLine(std::string_view prompt) {
  printText(prompt);
  const CursorShown cursor(*this);
  // Measured after the prompt is printed, since typing starts where it ends.
  const auto room = static_cast<std::size_t>(lineRoom(printPosition().column));
  std::string line;
  for (;;) {
    const std::string key = waitKey();
    switch (lineKeyOf(key)) {
      case LineKey::Finish:
        return line;
      case LineKey::Type:
        // In a full line further characters are ignored until something is erased.
        if (line.size() < room) {
          line += key;
          printText(key);
        }
        break;
      case LineKey::EraseLast:
        if (!line.empty()) eraseLastTyped(*this, line);
        break;
      case LineKey::EraseAll:
        // Erases only what was typed, so the prompt stays.
        while (!line.empty())
          eraseLastTyped(*this, line);
        break;
      case LineKey::Ignore:
        break;
    }
  }
}

}  // namespace tallywick
