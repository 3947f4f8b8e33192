// The cell model drawn as the PC's text mode draws it: 80 x 25 cells of the
// font's 8 x 16 glyphs in the sixteen colours of the PC palette, each pixel
// enlarged to a square block of whole pixels. Pure, so that the window only
// says where to draw and tests compare the pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/picture/blink.hpp"
#include "console/picture/psf_font.hpp"
#include "console/ports.hpp"

namespace tallywick {

inline constexpr int kPictureWidth = kScreenColumns * kGlyphWidth;  // 640
inline constexpr int kPictureHeight = kScreenRows * kGlyphHeight;   // 400

// The PC text palette as 0xRRGGBB, in attribute order (1 is blue, 4 red, 6
// the brown that the hardware makes of dark yellow).
inline constexpr std::array<std::uint32_t, 16> kPcPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The cursor of the PC's 8 x 16 text mode covers pixel rows 13 and 14 of its
// cell: a line at the bottom with one dark row below it.
inline constexpr int kCursorFirstRow = 13;
inline constexpr int kCursorLastRow = 14;

// Any buffer of 32-bit pixels: the window's surface, or a Picture.
struct PixelTarget {
  std::uint32_t* pixels = nullptr;
  int pitch = 0;    // pixels from the start of one row to the next
  int originX = 0;  // where the picture's top left pixel lands
  int originY = 0;
  int scale = 1;                                       // each pixel of the picture becomes scale x scale pixels
  std::array<std::uint32_t, 16> colours = kPcPalette;  // the palette in the buffer's pixel format
};

// Draws one cell, with the cursor when it stands there and shows.
void renderCell(const ScreenImage& image, int row, int column, const GlyphFont& font, BlinkPhase phase,
                const PixelTarget& target);
void renderScreen(const ScreenImage& image, const GlyphFont& font, BlinkPhase phase, const PixelTarget& target);

// 640 x 400 pixels one to one, row after row, each 0x00RRGGBB.
struct Picture {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kPictureWidth * kPictureHeight);

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kPictureWidth + x)]; }
  PixelTarget target() { return PixelTarget{pixels.data(), kPictureWidth}; }
};

}  // namespace tallywick
