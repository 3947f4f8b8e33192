/*
 * Keeps the pixels of the text screen current and tells the caller which cells to send on. The
 * first update renders the whole screen; later ones render what differs from the image and blink
 * phase remembered last time. Those two are therefore overwritten only after the comparison and
 * the drawing.
 */
#include "console/web/canvas_picture.hpp"

namespace tallywick {

std::array<std::uint32_t, 16> canvasPalette() {
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t rgb = kPcPalette[i];
    const std::uint32_t red = rgb >> 16;
    const std::uint32_t green = (rgb >> 8) & 0xFF;
    const std::uint32_t blue = rgb & 0xFF;
    // 0xAA5500 becomes 0xFF0055AA, which lies in memory as AA 55 00 FF.
    colours[i] = 0xFF000000u | blue << 16 | green << 8 | red;
  }
  return colours;
}

std::vector<CellRun> updatePicture(CanvasPicture& picture, const ScreenImage& image, BlinkPhase phase,
                                   const GlyphFont& font) {
  PixelTarget target = picture.pixels.target();
  target.colours = canvasPalette();
  CellChanges changed{};
  if (picture.drawnOnce) {
    changed = cellsThatChange(picture.shown, picture.phase, image, phase);
  } else {
    changed.fill(true);
  }
  std::vector<CellRun> runs;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!changed[ScreenImage::cellIndex(row, column)]) continue;
      renderCell(image, row, column, font, phase, target);
      // Changed columns 3, 4 and 6 give runs 3 to 4 and 6 to 6.
      if (!runs.empty() && runs.back().row == row && runs.back().lastColumn == column - 1) {
        runs.back().lastColumn = column;
      } else {
        runs.push_back(CellRun{row, column, column});
      }
    }
  }
  // A wait that only moves the blink redraws the picture's own image: no copy.
  if (&picture.shown != &image) picture.shown = image;
  picture.phase = phase;
  picture.drawnOnce = true;
  return runs;
}

}  // namespace tallywick
