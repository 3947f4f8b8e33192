// The page's picture of the text screen: the cells drawn into the bytes a
// canvas takes (red, green, blue, opacity), and the cells that the last
// update changed, so that only those go to the canvas. Pure, so that a native
// test can check it against the window's renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "console/picture/blink.hpp"
#include "console/picture/psf_font.hpp"
#include "console/picture/text_renderer.hpp"
#include "console/ports.hpp"

namespace tallywick {

// The PC palette as canvas pixels: the bytes R, G, B, 255 read as one
// little-endian word.
std::array<std::uint32_t, 16> canvasPalette();

// Cells of one row whose look changed, firstColumn to lastColumn.
struct CellRun {
  int row = 0;
  int firstColumn = 0;
  int lastColumn = 0;

  friend bool operator==(const CellRun&, const CellRun&) = default;
};

struct CanvasPicture {
  Picture pixels;  // 640 x 400, in canvasPalette() colours
  ScreenImage shown;
  BlinkPhase phase;
  bool drawnOnce = false;
};

// Brings the picture to `image` as it looks at `phase`, redrawing only the
// cells that look different (the window's cellsThatChange). Returns those
// cells, in runs along the rows, top to bottom.
std::vector<CellRun> updatePicture(CanvasPicture& picture, const ScreenImage& image, BlinkPhase phase,
                                   const GlyphFont& font);

}  // namespace tallywick
