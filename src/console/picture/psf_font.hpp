// The PC text screen's look comes from a bitmap font read at run time: the
// console fonts that Linux distributions ship are PSF files, and Debian's
// console-data package has one in code page 437 order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tallywick {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;
inline constexpr int kFontGlyphs = 256;

// Where Debian's console-data package puts its code page 437 font of 8 x 16
// (the build's TALLYWICK_FONT).
inline constexpr const char* kConsoleFontPath = TALLYWICK_FONT;

// 256 glyphs of 8 x 16 pixels, one byte a pixel row, the leftmost pixel in the
// high bit: the layout of the PC's character generator.
struct GlyphFont {
  std::vector<std::uint8_t> rows;

  std::uint8_t row(std::uint8_t glyph, int y) const { return rows[static_cast<std::size_t>(glyph * kGlyphHeight + y)]; }
  bool pixel(std::uint8_t glyph, int x, int y) const { return (row(glyph, y) & (0x80 >> x)) != 0; }
};

// Reads a PSF1 font from its bytes. Only fonts of 8 x 16 with at least 256
// glyphs are taken; a Unicode table after the glyphs is ignored, because the
// glyph order itself is code page 437. Throws std::runtime_error saying why.
GlyphFont parsePsf1(std::span<const std::uint8_t> bytes);

// Reads a PSF1 font from a file, gzip'd or not. Throws std::runtime_error with
// a one-line reason.
GlyphFont loadPsfFont(const std::string& path);

}  // namespace tallywick
