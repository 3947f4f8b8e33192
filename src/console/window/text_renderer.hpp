// The cell model drawn as the PC's text mode draws it: 80 x 25 cells of the
// font's 8 x 16 glyphs in the sixteen colours of the PC palette. Pure, so
// the window only copies the picture and tests compare its pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/ports.hpp"
#include "console/window/blink.hpp"
#include "console/window/psf_font.hpp"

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

// 640 x 400 pixels, row after row, each 0x00RRGGBB.
struct Picture {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kPictureWidth * kPictureHeight);

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kPictureWidth + x)]; }
};

void renderScreen(const ScreenImage& image, const GlyphFont& font, BlinkPhase phase, Picture& picture);

}  // namespace tallywick
