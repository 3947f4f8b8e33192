/*
 * Paints a whole text screen into the caller's picture cell by cell, then lays the cursor over it.
 * The cursor comes last because drawing a cell overwrites all of its 8 x 16 pixels. Nothing is
 * kept between calls, so a blink phase takes effect only when the screen is rendered again.
 */
#include "console/window/text_renderer.hpp"

namespace tallywick {

namespace {

// Rows and columns count from 1: row 2, column 3 starts at 1 * 16 * 640 + 2 * 8 = pixel 10256.
std::uint32_t* cellOrigin(Picture& picture, int row, int column) {
  return picture.pixels.data() +
         static_cast<std::ptrdiff_t>((row - 1) * kGlyphHeight * kPictureWidth + (column - 1) * kGlyphWidth);
}

void drawCell(const Cell& cell, const GlyphFont& font, bool textShown, std::uint32_t* origin) {
  const std::uint32_t foreground = kPcPalette[static_cast<std::size_t>(attributeForeground(cell.attribute))];
  const std::uint32_t background = kPcPalette[static_cast<std::size_t>(attributeBackground(cell.attribute))];
  // A blinking cell in its dark half is its background alone, as on the PC.
  const bool glyphShown = textShown || !attributeBlinks(cell.attribute);
  for (int y = 0; y < kGlyphHeight; ++y) {
    const std::uint8_t bits = glyphShown ? font.row(cell.glyph, y) : 0;
    std::uint32_t* line = origin + static_cast<std::ptrdiff_t>(y * kPictureWidth);
    // The highest bit is the leftmost pixel, so a row of 0x81 inks x = 0 and x = 7.
    for (int x = 0; x < kGlyphWidth; ++x)
      line[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
  }
}

void drawCursor(const ScreenImage& image, Picture& picture) {
  const Cell& cell = image.at(image.cursorRow, image.cursorColumn);
  const std::uint32_t colour = kPcPalette[static_cast<std::size_t>(attributeForeground(cell.attribute))];
  std::uint32_t* origin = cellOrigin(picture, image.cursorRow, image.cursorColumn);
  for (int y = kCursorFirstRow; y <= kCursorLastRow; ++y) {
    std::uint32_t* line = origin + static_cast<std::ptrdiff_t>(y * kPictureWidth);
    for (int x = 0; x < kGlyphWidth; ++x)
      line[x] = colour;
  }
}

bool cursorOnScreen(const ScreenImage& image) {
  return image.cursorRow >= 1 && image.cursorRow <= kScreenRows && image.cursorColumn >= 1 &&
         image.cursorColumn <= kScreenColumns;
}

}  // namespace

void renderScreen(const ScreenImage& image, const GlyphFont& font, BlinkPhase phase, Picture& picture) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      drawCell(image.at(row, column), font, phase.textShown, cellOrigin(picture, row, column));
    }
  }
  // The range test has to precede drawCursor, which uses the cursor's position without checking
  // it.
  if (image.cursorVisible && phase.cursorShown && cursorOnScreen(image)) drawCursor(image, picture);
}

}  // namespace tallywick
