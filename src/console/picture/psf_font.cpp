#include "console/picture/psf_font.hpp"

#include <stdexcept>
#include <string>

namespace tallywick {

namespace {

// The PSF1 header: two magic bytes, a mode byte, the glyph height in bytes.
constexpr std::uint8_t kPsf1Magic0 = 0x36;
constexpr std::uint8_t kPsf1Magic1 = 0x04;
constexpr std::size_t kPsf1HeaderSize = 4;
// Mode bit 0: 512 glyphs instead of 256.
constexpr std::uint8_t kPsf1Mode512 = 0x01;

}  // namespace

GlyphFont parsePsf1(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kPsf1HeaderSize || bytes[0] != kPsf1Magic0 || bytes[1] != kPsf1Magic1) {
    throw std::runtime_error("not a PSF1 font");
  }
  const int glyphCount = (bytes[2] & kPsf1Mode512) != 0 ? 512 : 256;
  const int height = bytes[3];
  if (height != kGlyphHeight) {
    throw std::runtime_error("the font has glyphs " + std::to_string(height) + " pixels high, not " +
                             std::to_string(kGlyphHeight));
  }
  const std::size_t needed = kPsf1HeaderSize + static_cast<std::size_t>(glyphCount * height);
  if (bytes.size() < needed) throw std::runtime_error("the font file is cut short");
  // Of a 512-glyph font only the first 256 are code page 437.
  const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(kPsf1HeaderSize);
  return GlyphFont{{first, first + kFontGlyphs * kGlyphHeight}};
}

}  // namespace tallywick
