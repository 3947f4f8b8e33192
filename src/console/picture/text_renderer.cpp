/*
 * Turns a screen image into 32-bit pixels in the caller's buffer. renderScreen walks the cells,
 * renderCell picks the colours and the bits of each pixel row, and putBlock enlarges each bit to a
 * square. Nothing is clipped, so the buffer must have room for every block drawn.
 */
#include "console/picture/text_renderer.hpp"

#include <algorithm>

namespace tallywick {

namespace {

// One pixel of the picture, as a block of the target.
void putBlock(const PixelTarget& target, int x, int y, std::uint32_t colour) {
  // The pitch counts pixels, not bytes; widening before the multiplication keeps the row offset of
  // a large buffer from overflowing int.
  std::uint32_t* first = target.pixels + static_cast<std::ptrdiff_t>(target.originY + y * target.scale) * target.pitch +
                         target.originX + x * target.scale;
  for (int dy = 0; dy < target.scale; ++dy)
    std::fill_n(first + static_cast<std::ptrdiff_t>(dy) * target.pitch, target.scale, colour);
}

bool cursorShownAt(const ScreenImage& image, int row, int column, BlinkPhase phase) {
  return image.cursorVisible && phase.cursorShown && image.cursorRow == row && image.cursorColumn == column;
}

}  // namespace

void renderCell(const ScreenImage& image, int row, int column, const GlyphFont& font, BlinkPhase phase,
                const PixelTarget& target) {
  const Cell& cell = image.at(row, column);
  const std::uint32_t foreground = target.colours[static_cast<std::size_t>(attributeForeground(cell.attribute))];
  const std::uint32_t background = target.colours[static_cast<std::size_t>(attributeBackground(cell.attribute))];
  // A blinking cell in its dark half is its background alone, as on the PC.
  const bool glyphShown = phase.textShown || !attributeBlinks(cell.attribute);
  const bool cursorHere = cursorShownAt(image, row, column, phase);
  // Rows and columns count from 1: row 3, column 2 starts at x = 8, y = 32.
  const int left = (column - 1) * kGlyphWidth;
  const int top = (row - 1) * kGlyphHeight;
  for (int y = 0; y < kGlyphHeight; ++y) {
    const bool cursorLine = cursorHere && y >= kCursorFirstRow && y <= kCursorLastRow;
    // The cursor replaces the glyph's bits with a full line of foreground, even while blinking
    // text is hidden.
    const std::uint8_t bits = cursorLine ? 0xFF : glyphShown ? font.row(cell.glyph, y) : 0;
    for (int x = 0; x < kGlyphWidth; ++x) {
      putBlock(target, left + x, top + y, (bits & (0x80 >> x)) != 0 ? foreground : background);
    }
  }
}

void renderScreen(const ScreenImage& image, const GlyphFont& font, BlinkPhase phase, const PixelTarget& target) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column)
      renderCell(image, row, column, font, phase, target);
  }
}

}  // namespace tallywick
