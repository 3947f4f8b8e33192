/*
 * Draws small text screens into a pixel buffer in memory and compares the pixels with expected
 * colours. Each test fills cells of a ScreenImage, has renderScreen or renderCell paint them
 * through a PixelTarget, then reads the result back. Screen rows and columns count from 1 and
 * pixels from 0, so the checks subtract 1 before multiplying by the 8 x 16 cell size. The two last
 * tests take a plain full render as their reference, and so lean on the earlier ones for its
 * correctness.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "console/picture/psf_font.hpp"
#include "console/picture/text_renderer.hpp"

namespace tallywick {
namespace {

// The PC palette as the hardware shows it, written out here on its own so the
// renderer's table is checked against it.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kRed = 0xAA0000;
constexpr std::uint32_t kLightGrey = 0xAAAAAA;
constexpr std::uint32_t kYellow = 0xFFFF55;

// GoogleTest builds a new fixture for each test, so cells and cursor settings never carry over
// from one test to the next. Within a test they do: a second render() paints the same image over
// the same picture.
class Renderer : public ::testing::Test {
 protected:
  const GlyphFont font = loadPsfFont(kConsoleFontPath);
  ScreenImage image;
  Picture picture;

  void render(BlinkPhase phase = {}) { renderScreen(image, font, phase, picture.target()); }

  // The cell's 8 x 16 pixels must be the font's bitmap in the two colours.
  void expectCell(int row, int column, std::uint8_t glyph, std::uint32_t foreground, std::uint32_t background,
                  const std::string& what) const {
    int wrong = 0;
    for (int y = 0; y < kGlyphHeight; ++y) {
      // A glyph is 16 consecutive bytes, one per pixel row: row 2 of glyph 3 is byte 3 * 16 + 2 =
      // 50.
      const std::uint8_t bits = font.rows[static_cast<std::size_t>(glyph * kGlyphHeight + y)];
      for (int x = 0; x < kGlyphWidth; ++x) {
        // Bit 7 is the leftmost pixel, so x = 0 shifts by 7 and x = 7 by 0.
        const std::uint32_t expected = (bits >> (7 - x)) & 1 ? foreground : background;
        const std::uint32_t actual = picture.at((column - 1) * 8 + x, (row - 1) * 16 + y);
        // At most three wrong pixels are reported per call, so one bad cell does not flood the log
        // with 128 messages.
        if (actual != expected && ++wrong <= 3) {
          ADD_FAILURE() << what << ": pixel " << x << "," << y << " of cell " << row << "," << column << " is "
                        << std::hex << actual << ", not " << expected;
        }
      }
    }
  }
};

TEST_F(Renderer, PaletteIsThePcsInAttributeOrder) {
  // The index is the attribute's colour number: 1 adds blue, 2 green, 4 red and 8 brightness.
  // Entry 6 departs from the pattern, with green at 0x55 instead of 0xAA.
  const std::array<std::uint32_t, 16> pc = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int colour = 0; colour < 16; ++colour) {
    image.at(1, colour + 1) = Cell{219, static_cast<std::uint8_t>(colour)};
    // A space shows its background, held in the attribute's high half. Just eight colours fit
    // there, since bit 7 means blinking. Colour 4 gives 0x40, sampled below at x = 35, y = 23.
    if (colour < 8) image.at(2, colour + 1) = Cell{' ', static_cast<std::uint8_t>(colour << 4)};
  }
  render();
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(picture.at(colour * 8 + 3, 7), pc[static_cast<std::size_t>(colour)]) << "foreground " << colour;
    if (colour < 8) {
      EXPECT_EQ(picture.at(colour * 8 + 3, 16 + 7), pc[static_cast<std::size_t>(colour)]) << "background " << colour;
    }
  }
}

TEST_F(Renderer, GlyphsFromFontInColour) {
  struct Case {
    const char* what;
    int row;
    int column;
    Cell cell;
    std::uint32_t foreground;
    std::uint32_t background;
  };
  // In each attribute the low four bits are the foreground and the next three the background: 0x1E
  // is 14, yellow, on 1, blue. Cells 1,1 and 25,80 cover both ends of the screen.
  const Case cases[] = {
      {"a heart in red", 7, 20, {3, 0x04}, kRed, kBlack},
      {"a frame corner in red", 3, 2, {201, 0x04}, kRed, kBlack},
      {"a frame's double line in red", 3, 3, {205, 0x04}, kRed, kBlack},
      {"a highlight block in blue", 4, 5, {219, 0x01}, kBlue, kBlack},
      {"a highlight's upper half block in blue", 4, 6, {223, 0x01}, kBlue, kBlack},
      {"a highlight's lower half block in blue", 10, 6, {220, 0x01}, kBlue, kBlack},
      {"yellow text on black", 5, 10, {'W', 0x0E}, kYellow, kBlack},
      {"yellow text on blue", 25, 80, {'7', 0x1E}, kYellow, kBlue},
      {"grey text", 1, 1, {'A', 0x07}, kLightGrey, kBlack},
  };
  for (const Case& c : cases)
    image.at(c.row, c.column) = c.cell;
  render();
  for (const Case& c : cases)
    expectCell(c.row, c.column, c.cell.glyph, c.foreground, c.background, c.what);
  // A cell nobody wrote stays a grey space on black.
  expectCell(12, 40, ' ', kLightGrey, kBlack, "an untouched cell");
}

// expectCell takes its bitmap from the loaded font, so a font loaded with its rows reversed would
// still match itself. The patterns spelled out here catch that; neither reads the same backwards.
TEST_F(Renderer, HeartAndCornerAreNotMirrored) {
  image.at(1, 1) = Cell{3, 0x04};
  image.at(1, 2) = Cell{201, 0x04};
  render();
  // Row 4 of the heart is .##.##.. and row 5 of the corner ..######.
  const std::string heartRow4 = ".##.##..";
  const std::string cornerRow5 = "..######";
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(picture.at(x, 4), heartRow4[static_cast<std::size_t>(x)] == '#' ? kRed : kBlack) << "heart x " << x;
    EXPECT_EQ(picture.at(8 + x, 5), cornerRow5[static_cast<std::size_t>(x)] == '#' ? kRed : kBlack) << "corner x " << x;
  }
}

TEST_F(Renderer, BlinkDarkHalfShowsBackground) {
  // Bit 7 makes a cell blink and is no part of the background: 0x9E is blink, blue (1) and yellow
  // (14).
  image.at(6, 6) = Cell{3, 0x84};    // blinking red heart on black
  image.at(6, 7) = Cell{'X', 0x9E};  // blinking yellow on blue
  image.at(6, 8) = Cell{3, 0x04};    // a heart that does not blink
  render(BlinkPhase{true, true});
  expectCell(6, 6, 3, kRed, kBlack, "blinking heart, bright half");
  expectCell(6, 7, 'X', kYellow, kBlue, "blinking letter, bright half");
  // Drawn over the bright half's picture, so the dark half must repaint the glyph's pixels with
  // background, not merely skip them.
  render(BlinkPhase{false, true});
  expectCell(6, 6, ' ', kRed, kBlack, "blinking heart, dark half");
  expectCell(6, 7, ' ', kYellow, kBlue, "blinking letter, dark half");
  expectCell(6, 8, 3, kRed, kBlack, "steady heart");
}

TEST_F(Renderer, CursorIsABottomLine) {
  image.at(25, 30) = Cell{' ', 0x0E};
  image.cursorRow = 25;
  image.cursorColumn = 30;
  struct Case {
    const char* what;
    bool visible;
    bool shown;
  };
  // The cursor needs both flags, and the hidden case keeps the blink phase on, so that
  // cursorVisible alone must suppress it.
  for (const Case c : {Case{"visible, bright half", true, true}, Case{"visible, dark half", true, false},
                       Case{"hidden", false, true}}) {
    image.cursorVisible = c.visible;
    render(BlinkPhase{true, c.shown});
    const bool drawn = c.visible && c.shown;
    for (int y = 0; y < 16; ++y) {
      // The line fills pixel rows 13 and 14 of the cell in the cell's own foreground; on screen
      // row 25 these are y = 397 and 398.
      const bool line = drawn && (y == 13 || y == 14);
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(picture.at(29 * 8 + x, 24 * 16 + y), line ? kYellow : kBlack)
            << c.what << ", pixel " << x << "," << y;
      }
    }
    expectCell(25, 31, ' ', kLightGrey, kBlack, std::string(c.what) + ", the next cell");
  }
}

TEST_F(Renderer, EnlargesToWholeBlocks) {
  image.at(1, 1) = Cell{3, 0x04};
  image.at(25, 80) = Cell{201, 0x1E};
  image.at(13, 40) = Cell{'7', 0x0E};
  image.cursorVisible = true;
  image.cursorRow = 13;
  image.cursorColumn = 40;
  // This picture at normal size is the reference for the enlarged one, so both renders must use
  // the same image and blink phase.
  render();
  // Three times as large, 5 pixels in and 2 down, in a buffer with slack at
  // the end of each row, and in a pixel format of its own (here: swapped bytes).
  constexpr int kScale = 3;
  constexpr int kLeft = 5;
  constexpr int kTop = 2;
  // The pitch counts pixels, not bytes, and exceeds the picture plus both margins by 7. A renderer
  // that took the picture's width for the pitch would slant the rows.
  constexpr int kPitch = kPictureWidth * kScale + 2 * kLeft + 7;
  constexpr std::uint32_t kUntouched = 0x12345678;
  std::vector<std::uint32_t> big(static_cast<std::size_t>(kPitch * (kPictureHeight * kScale + 2 * kTop)), kUntouched);
  PixelTarget target{big.data(), kPitch, kLeft, kTop, kScale, {}};
  // The target starts with an empty colour table, so all 16 entries are filled before rendering.
  // Swapped, red 0x00AA0000 becomes 0x0000AA00, which shows that the target's colours are used.
  for (std::size_t i = 0; i < 16; ++i)
    target.colours[i] = __builtin_bswap32(kPcPalette[i]);
  renderScreen(image, font, BlinkPhase{}, target);

  int wrong = 0;
  for (int y = 0; y < kPictureHeight * kScale + 2 * kTop; ++y) {
    for (int x = 0; x < kPitch; ++x) {
      const bool inside =
          x >= kLeft && x < kLeft + kPictureWidth * kScale && y >= kTop && y < kTop + kPictureHeight * kScale;
      // Every 3 x 3 block maps to one source pixel: x = 5, 6 and 7 give 0, x = 8 gives 1. The
      // inside test has to come first, because division truncates towards zero and x = 3 would
      // also give 0.
      const std::uint32_t expected =
          inside ? __builtin_bswap32(picture.at((x - kLeft) / kScale, (y - kTop) / kScale)) : kUntouched;
      if (big[static_cast<std::size_t>(y * kPitch + x)] != expected && ++wrong <= 3) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex
                      << big[static_cast<std::size_t>(y * kPitch + x)] << ", not " << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Renderer, OneCellDrawsAsWholeScreen) {
  image.at(4, 4) = Cell{219, 0x01};
  image.at(4, 5) = Cell{'+', 0x0E};
  image.cursorVisible = true;
  image.cursorRow = 4;
  image.cursorColumn = 5;
  Picture whole;
  renderScreen(image, font, BlinkPhase{}, whole.target());
  constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  // The marker is no palette colour, so a pixel that renderCell leaves out shows up even where the
  // cell should be black.
  std::fill(picture.pixels.begin(), picture.pixels.end(), kUntouched);
  // Columns 3 and 6 are blank neighbours of the block and of the cell under the cursor.
  for (int column = 3; column <= 6; ++column)
    renderCell(image, 4, column, font, BlinkPhase{}, picture.target());
  for (int y = 3 * 16; y < 4 * 16; ++y) {
    for (int x = 2 * 8; x < 6 * 8; ++x)
      ASSERT_EQ(picture.at(x, y), whole.at(x, y)) << x << "," << y;
  }
  // Nothing outside the cells drawn.
  EXPECT_EQ(picture.at(0, 0), kUntouched);
  // Cell 6 covers x = 40 to 47 and y = 48 to 63; these two points lie just right of it and just
  // below it.
  EXPECT_EQ(picture.at(6 * 8, 3 * 16), kUntouched);
  EXPECT_EQ(picture.at(5 * 8, 4 * 16), kUntouched);
}

}  // namespace
}  // namespace tallywick
