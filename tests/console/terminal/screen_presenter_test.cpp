/*
 * Checks the exact bytes that turn one screen image into the next on a terminal. `presentImage`
 * compares an image with the `TerminalView`, its record of what the terminal shows, returns only
 * the control strings and glyphs needed, and brings the record up to date, so the order of calls
 * within a test matters. `renderImageLines` needs no such record and writes an image as plain
 * lines. The control strings come from `ansiStrings`, and a test can ask there for fewer colours.
 */
#include "console/terminal/screen_presenter.hpp"

#include <gtest/gtest.h>

#include "console/terminal/glyph_text.hpp"

namespace tallywick {
namespace {

// The control strings of an ANSI terminal with sixteen colours, written out
// here so the expected bytes can be read in the tests.
TerminalStrings ansiStrings(int colours = 16) {
  TerminalStrings strings;
  // One ready-made string for each cell, stored under `cellIndex`, with rows and columns counted
  // from 1 as in the sequences themselves.
  strings.moveTo.resize(kScreenCells);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      strings.moveTo[ScreenImage::cellIndex(row, column)] =
          "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    }
  }
  // This table is in ANSI order, where red is 1 and blue 4, while screen attributes use the PC
  // order with red 4 and blue 1. The expected bytes below include that translation: attribute
  // colour 14, yellow, is entry 8 + 3 = 11 here and so `\x1b[93m`.
  for (int colour = 0; colour < 16; ++colour) {
    strings.setForeground[static_cast<std::size_t>(colour)] =
        colour < 8 ? "\x1b[3" + std::to_string(colour) + "m" : "\x1b[9" + std::to_string(colour - 8) + "m";
  }
  // Eight are enough, since the top bit of an attribute means blinking and leaves three bits for
  // the background.
  for (int colour = 0; colour < 8; ++colour) {
    strings.setBackground[static_cast<std::size_t>(colour)] = "\x1b[4" + std::to_string(colour) + "m";
  }
  for (int glyph = 0; glyph < 256; ++glyph) {
    strings.glyphs[static_cast<std::size_t>(glyph)] =
        terminalGlyphText(static_cast<std::uint8_t>(glyph), TerminalCharset::Utf8);
  }
  strings.resetLook = "\x1b[0m";
  strings.bold = "\x1b[1m";
  strings.blink = "\x1b[5m";
  strings.hideCursor = "\x1b[?25l";
  strings.showCursor = "\x1b[?25h";
  // Clearing also puts the cursor in the top left corner, so a first painting needs no move before
  // its first cell.
  strings.clearAll = "\x1b[H\x1b[2J";
  // The tests use 16, 8, where a bright colour is written as bold plus its dark one, and 0, where
  // no colour strings are sent.
  strings.colours = colours;
  return strings;
}

constexpr std::uint8_t kYellowOnBlack = 0x0E;
constexpr std::uint8_t kRedOnBlack = 0x04;

ScreenImage blankImage(std::uint8_t attribute = kYellowOnBlack) {
  ScreenImage image;
  image.cells.fill(Cell{' ', attribute});
  return image;
}

// The text does not wrap at the end of a row, so it has to fit in the columns left. Each `char` is
// taken as a glyph code from 0 to 255.
void printAt(ScreenImage& image, int row, int column, std::string_view text, std::uint8_t attribute = kYellowOnBlack) {
  for (const char c : text)
    image.at(row, column++) = Cell{static_cast<std::uint8_t>(c), attribute};
}

class Presenter : public ::testing::Test {
 protected:
  // The terminal has been shown `image` once.
  void showFirst(const ScreenImage& image) { presentImage(strings, view, image); }

  TerminalStrings strings = ansiStrings();
  // A fresh view knows nothing of the terminal, so the first image is painted whole.
  TerminalView view;
};

TEST_F(Presenter, FirstPresentPaintsEveryCell) {
  ScreenImage image = blankImage();
  printAt(image, 1, 1, "Hi");
  // The total is 27 bytes of control strings at the start, 2000 glyphs of one byte each and 8 * 6
  // + 16 * 7 = 160 bytes of moves, 2187 in all. The 5 taken off below is the "Hi" and three
  // spaces, which are already among the 2000.
  const std::string bytes = presentImage(strings, view, image);
  const std::string start = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[93m\x1b[40mHi   ";
  EXPECT_EQ(bytes.substr(0, start.size()), start);
  // 2000 glyphs, and a move after each of the 24 rows that ends in column 80:
  // 8 moves to rows 2 to 9 and 16 to rows 10 to 25.
  EXPECT_EQ(bytes.size(),
            start.size() - 5 + 2000 + 8 * std::string("\x1b[2;1H").size() + 16 * std::string("\x1b[10;1H").size());
}

TEST_F(Presenter, NothingSentWithoutChange) {
  ScreenImage image = blankImage();
  printAt(image, 5, 10, "Welcome to the Tallywick");
  showFirst(image);
  EXPECT_EQ(presentImage(strings, view, image), "");
  EXPECT_EQ(presentImage(strings, view, image), "");
}

TEST_F(Presenter, ClockChangeIsOneMoveAndDigits) {
  ScreenImage image = blankImage();
  printAt(image, 1, 60, "Time: 9 ");
  showFirst(image);
  // The colours are those the pen already has, so no colour string is expected either.
  printAt(image, 1, 66, " 10 ");
  const std::string bytes = presentImage(strings, view, image);
  // Column 66 loses the 9, 67 and 68 take the digits, 69 stays a space.
  EXPECT_EQ(bytes, "\x1b[1;66H 10");
  EXPECT_LT(bytes.size(), 40u);
}

// Writing a glyph moves the cursor on, so the five cells from column 4 to 8 need one move even
// though the colour changes on the way. Only the foreground is sent again, because the background
// stays black.
TEST_F(Presenter, AdjacentCellsShareAMove) {
  ScreenImage image = blankImage();
  showFirst(image);
  printAt(image, 4, 4, "ab");
  printAt(image, 4, 6, "\x03\x03", kRedOnBlack);
  printAt(image, 4, 8, "c");
  printAt(image, 6, 1, "d");
  EXPECT_EQ(presentImage(strings, view, image), "\x1b[4;4Hab\x1b[31m\u2665\u2665\x1b[93mc\x1b[6;1Hd");
}

// These strings have no way to end bold or blinking alone, only the full reset, which drops the
// colours too. Hence both colours follow each reset, as for the r. Going from r to B only adds:
// 0x8C is blinking, bright and red, and the red is already set.
TEST_F(Presenter, LosingBoldOrBlinkResetsThePen) {
  strings = ansiStrings(8);
  ScreenImage image = blankImage(0x07);
  showFirst(image);
  printAt(image, 2, 1, "Y", kYellowOnBlack);
  printAt(image, 2, 2, "r", kRedOnBlack);
  printAt(image, 2, 3, "B", 0x8C);
  printAt(image, 2, 4, "g", 0x07);
  EXPECT_EQ(presentImage(strings, view, image),
            "\x1b[2;1H\x1b[1m\x1b[33mY\x1b[0m\x1b[31m\x1b[40mr\x1b[1m\x1b[5mB\x1b[0m\x1b[37m\x1b[40mg");
}

// After a glyph in column 80 terminals differ in where the cursor stands, so its position counts
// as unknown and the next cell gets a move although it comes next in order.
TEST_F(Presenter, MoveAgainAfterLastColumn) {
  ScreenImage image = blankImage();
  showFirst(image);
  printAt(image, 3, 80, "x");
  printAt(image, 4, 1, "y");
  EXPECT_EQ(presentImage(strings, view, image), "\x1b[3;80Hx\x1b[4;1Hy");
}

TEST_F(Presenter, CursorShownOnlyWhereWanted) {
  ScreenImage image = blankImage();
  showFirst(image);
  image.cursorVisible = true;
  image.cursorRow = 25;
  image.cursorColumn = 40;
  EXPECT_EQ(presentImage(strings, view, image), "\x1b[25;40H\x1b[?25h");
  printAt(image, 25, 40, "7");
  image.cursorColumn = 41;
  // The cursor already stands on the cell, and writing the digit leaves it
  // where the image wants it next.
  EXPECT_EQ(presentImage(strings, view, image), "7");
  EXPECT_EQ(presentImage(strings, view, image), "");
  image.cursorVisible = false;
  // Hiding needs no move, because a cursor that is not seen may stand anywhere.
  EXPECT_EQ(presentImage(strings, view, image), "\x1b[?25l");
}

TEST_F(Presenter, UnknownTerminalPaintedWhole) {
  ScreenImage image = blankImage();
  showFirst(image);
  // Dropping the record forces a full painting, after which the view is known again and the same
  // image costs nothing.
  view.cellsKnown = false;
  EXPECT_GT(presentImage(strings, view, image).size(), 2000u);
  EXPECT_EQ(presentImage(strings, view, image), "");
}

constexpr std::uint8_t kFullBlock = 219;
const std::string kFullBlockText = "\u2588";

// A glyph is unseen when its foreground equals its background without the blink bit: 0xF7 is 7 on
// 7 and unseen, 0x7F is 15 on 7 and seen. The attribute alone decides, so the answer is the same
// for 16, 8 or no colours.
TEST_F(Presenter, UnseenGlyphIsASpace) {
  struct Case {
    const char* name;
    std::uint8_t attribute;
    bool seen;
  } cases[] = {
      {"blue on black", 0x01, true},          {"black on black", 0x00, false},          {"red on red", 0x44, false},
      {"blinking grey on grey", 0xF7, false}, {"dark grey on black", 0x08, true},       {"black on grey", 0x70, true},
      {"light red on red", 0x4C, true},       {"blinking black on black", 0x80, false}, {"yellow on brown", 0x6E, true},
      {"white on grey", 0x7F, true},
  };
  for (const int colours : {16, 8, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(colours) + " colours");
      strings = ansiStrings(colours);
      view = TerminalView{};
      ScreenImage image = blankImage();
      // With the blank screen already shown, the next bytes hold just the two changed cells, so
      // spaces at their end can only be those cells.
      showFirst(image);
      printAt(image, 4, 4, std::string(2, static_cast<char>(kFullBlock)), c.attribute);
      const std::string bytes = presentImage(strings, view, image);
      EXPECT_EQ(bytes.find(kFullBlockText) != std::string::npos, c.seen) << bytes;
      EXPECT_EQ(bytes.ends_with("  "), !c.seen) << bytes;
    }
  }
}

// The drill erases its highlight by drawing the same blocks in black. A
// terminal without colours would show them as they were.
TEST_F(Presenter, ErasedHighlightLeavesSpaces) {
  strings = ansiStrings(0);
  ScreenImage image = blankImage();
  showFirst(image);
  printAt(image, 4, 4, std::string(3, static_cast<char>(kFullBlock)), 0x01);
  // The blank screen is bright (0x0E) and the blocks are not (0x01), so the pen is reset; without
  // colours nothing more is sent for the blue.
  EXPECT_EQ(presentImage(strings, view, image), "\x1b[4;4H\x1b[0m" + kFullBlockText + kFullBlockText + kFullBlockText);
  printAt(image, 4, 4, std::string(3, static_cast<char>(kFullBlock)), 0x00);
  EXPECT_EQ(presentImage(strings, view, image), "\x1b[4;4H   ");
  // Blanking the box later changes nothing a person sees.
  printAt(image, 4, 4, "   ", 0x00);
  // The record holds what is seen rather than the raw cell, so a black block on black and a black
  // space are equal.
  EXPECT_EQ(presentImage(strings, view, image), "");
}

TEST(LastScreenLines, UnseenGlyphIsASpace) {
  const TerminalStrings strings = ansiStrings(0);
  ScreenImage image = blankImage(0x07);
  printAt(image, 1, 1, "ok", 0x07);
  printAt(image, 2, 1, std::string(80, static_cast<char>(kFullBlock)), 0x00);
  // Unseen like row 2, but in a row that is shown, so it becomes one of the 78 spaces after "ok".
  printAt(image, 1, 3, std::string(1, static_cast<char>(kFullBlock)), 0x00);
  // Row 2 and those below show nothing, so the lines end after row 1.
  EXPECT_EQ(renderImageLines(strings, image), "\x1b[0mok" + std::string(78, ' ') + "\x1b[0m\r\n");
}

TEST(LastScreenLines, EndAtTheLastRowShown) {
  const TerminalStrings strings = ansiStrings();
  ScreenImage image = blankImage();
  printAt(image, 1, 1, "top");
  printAt(image, 3, 78, "end", kRedOnBlack);
  const std::string lines = renderImageLines(strings, image);
  // Each row ends with a reset, so the next has to set its colours again, even a blank one between
  // two rows with text.
  const std::string blankRow = "\x1b[93m\x1b[40m" + std::string(80, ' ') + "\x1b[0m\r\n";
  const std::string expected = "\x1b[0m\x1b[93m\x1b[40mtop" + std::string(77, ' ') + "\x1b[0m\r\n" + blankRow +
                               "\x1b[93m\x1b[40m" + std::string(77, ' ') + "\x1b[31mend\x1b[0m\r\n";
  EXPECT_EQ(lines, expected);
}

TEST(LastScreenLines, KeepAFullScreen) {
  const TerminalStrings strings = ansiStrings();
  ScreenImage image = blankImage();
  printAt(image, 25, 1, "Best score");
  const std::string lines = renderImageLines(strings, image);
  // The last row ends with a line feed as well, which makes 25 and not 24.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 25);
}

}  // namespace
}  // namespace tallywick
