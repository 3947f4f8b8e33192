#include "console/screen_model.hpp"

#include <algorithm>

#include "console/ascii.hpp"

namespace tallywick {

namespace {

constexpr std::uint8_t kBlinkBit = 0x80;
constexpr int kMaxForeground = 31;
constexpr int kMaxBackground = 15;
constexpr int kTabWidth = 8;

// Control codes a text may carry. The drill prints none of them; they act as
// on the PC's text screen so that a stray one cannot leave a glyph behind.
enum ControlCode : std::uint8_t {
  kBellCode = kBell,  // no glyph, no move: the speaker belongs to the tunes
  kTab = 9,           // spaces up to the next tab stop (columns 9, 17, ...)
  kLineFeed = 10,     // as newLine
  kHome = 11,         // row 1, column 1
  kFormFeed = 12,     // as clearScreen
  kReturn = 13,       // as newLine
  kCursorRight = 28,
  kCursorLeft = 29,
  kCursorUp = 30,
  kCursorDown = 31,  // cursor moves stop at the screen's edges
};

bool isControl(std::uint8_t code) {
  return code == kBellCode || (code >= kTab && code <= kReturn) || (code >= kCursorRight && code <= kCursorDown);
}

auto rowStart(ScreenModel& screen, int row) {
  return screen.image.cells.begin() + static_cast<std::ptrdiff_t>(ScreenImage::cellIndex(row, 1));
}

void scrollRowsUp(ScreenModel& screen) {
  std::copy(rowStart(screen, 2), rowStart(screen, kScreenRows), rowStart(screen, 1));
  std::fill(rowStart(screen, kScreenRows - 1), rowStart(screen, kScreenRows), Cell{' ', screen.attribute});
  screen.changed = true;
}

void applyControl(ScreenModel& screen, std::uint8_t code) {
  Position& at = screen.position;
  switch (code) {
    case kTab:
      do
        writeGlyph(screen, ' ');
      while (at.column != 1 && (at.column - 1) % kTabWidth != 0);
      break;
    case kLineFeed:
    case kReturn:
      advanceLine(screen);
      break;
    case kHome:
      at = Position{1, 1};
      break;
    case kFormFeed:
      blankScreen(screen);
      break;
    case kCursorRight:
      at.column = std::min(at.column + 1, kScreenColumns);
      break;
    case kCursorLeft:
      at.column = std::max(at.column - 1, 1);
      break;
    case kCursorUp:
      at.row = std::max(at.row - 1, 1);
      break;
    case kCursorDown:
      at.row = std::min(at.row + 1, kScreenRows);
      break;
    default:  // the bell: no glyph, no move
      break;
  }
}

}  // namespace

ScreenImage ScreenModel::blankImage() {
  ScreenImage image;
  image.cells.fill(Cell{' ', 0x07});
  return image;
}

void blankScreen(ScreenModel& screen) {
  screen.image.cells.fill(Cell{' ', screen.attribute});
  screen.position = Position{1, 1};
  screen.changed = true;
}

bool applyColour(ScreenModel& screen, std::optional<int> foreground, std::optional<int> background) {
  if ((foreground && (*foreground < 0 || *foreground > kMaxForeground)) ||
      (background && (*background < 0 || *background > kMaxBackground))) {
    return false;
  }
  std::uint8_t& a = screen.attribute;
  if (foreground) {
    const int blink = *foreground >= 16 ? kBlinkBit : 0;
    a = static_cast<std::uint8_t>((a & 0x70) | blink | (*foreground & 0x0F));
  }
  if (background) a = static_cast<std::uint8_t>((a & 0x8F) | ((*background & 0x07) << 4));
  return true;
}

bool moveTo(ScreenModel& screen, int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return false;
  screen.position = Position{row, column};
  return true;
}

void writeText(ScreenModel& screen, std::string_view text) {
  if (screen.position.column - 1 + static_cast<int>(text.size()) > kScreenColumns) advanceLine(screen);
  for (const char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (isControl(code)) {
      applyControl(screen, code);
    } else {
      writeGlyph(screen, code);
    }
  }
}

void writeGlyph(ScreenModel& screen, std::uint8_t glyph) {
  // The clock field is rewritten on every pass of a wait with the same
  // digits; only a real change is worth presenting.
  Cell& cell = screen.image.at(screen.position.row, screen.position.column);
  const Cell written{glyph, screen.attribute};
  if (cell != written) {
    cell = written;
    screen.changed = true;
  }
  if (screen.position.column == kScreenColumns) {
    advanceLine(screen);
  } else {
    ++screen.position.column;
  }
}

void advanceLine(ScreenModel& screen) {
  if (screen.position.row < kScreenRows - 1) {
    screen.position = Position{screen.position.row + 1, 1};
    return;
  }
  scrollRowsUp(screen);
  screen.position = Position{kScreenRows - 1, 1};
}

}  // namespace tallywick
