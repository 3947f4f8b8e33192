#include "console/picture/psf_font.hpp"

#include <zlib.h>

#include <memory>
#include <stdexcept>

namespace tallywick {

namespace {

// The PSF1 header: two magic bytes, a mode byte, the glyph height in bytes.
constexpr std::uint8_t kPsf1Magic0 = 0x36;
constexpr std::uint8_t kPsf1Magic1 = 0x04;
constexpr std::size_t kPsf1HeaderSize = 4;
// Mode bit 0: 512 glyphs instead of 256.
constexpr std::uint8_t kPsf1Mode512 = 0x01;
// A console font is a few kilobytes; anything far larger is not one.
constexpr std::size_t kLargestFontFile = 1 << 20;

struct GzipFileCloser {
  void operator()(gzFile file) const { gzclose(file); }
};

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

GlyphFont loadPsfFont(const std::string& path) {
  // gzread passes a file that is not compressed through unchanged.
  const std::unique_ptr<gzFile_s, GzipFileCloser> file(gzopen(path.c_str(), "rb"));
  if (!file) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    const int got = gzread(file.get(), chunk, sizeof chunk);
    if (got < 0) throw std::runtime_error("cannot read " + path);
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > kLargestFontFile) throw std::runtime_error(path + " is too large for a console font");
  }
  try {
    return parsePsf1(bytes);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

}  // namespace tallywick
