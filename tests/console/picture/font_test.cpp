/*
 * Checks that PSF1 console fonts are parsed into 256 glyphs of 16 one-byte rows, and that other
 * data is refused with a telling message. The installed console font is compared with known glyph
 * shapes, so that test needs the file at kConsoleFontPath. The rest builds small fonts in memory,
 * handing them straight to parsePsf1 or writing them to scratch files for loadPsfFont.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "console/picture/psf_font.hpp"

namespace tallywick {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the four header bytes and then a pattern of 1, 8, 15 and so on, which wraps at 256.
// Because 7 is odd, the pattern repeats only after 256 bytes, so glyph data read from a slightly
// wrong offset does not match. The size is independent of mode and height, which lets a case
// contradict its own header.
Bytes psf1(std::uint8_t mode, std::uint8_t height, std::size_t glyphBytes) {
  Bytes bytes{0x36, 0x04, mode, height};
  for (std::size_t i = 0; i < glyphBytes; ++i)
    bytes.push_back(static_cast<std::uint8_t>(i * 7 + 1));
  return bytes;
}

// The process id keeps test runs going on at the same time from sharing files.
std::filesystem::path scratchFile(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("tallywick-font-test-" + std::to_string(::getpid()) + "-" + name);
}

TEST(ConsoleFont, DebianFontHasDrillGlyphs) {
  const GlyphFont font = loadPsfFont(kConsoleFontPath);
  ASSERT_EQ(font.rows.size(), std::size_t{kFontGlyphs * kGlyphHeight});
  // The heart, a row at a time, as the PC's character generator has it.
  const std::vector<std::uint8_t> heart = {0x00, 0x00, 0x00, 0x00, 0x6C, 0xFE, 0xFE, 0xFE,
                                           0xFE, 0x7C, 0x38, 0x10, 0x00, 0x00, 0x00, 0x00};
  for (int y = 0; y < kGlyphHeight; ++y)
    EXPECT_EQ(font.row(3, y), heart[static_cast<std::size_t>(y)]) << "row " << y;
  for (int y = 0; y < kGlyphHeight; ++y) {
    EXPECT_EQ(font.row(219, y), 0xFF) << "full block, row " << y;
    // The halves are uneven: the upper block fills rows 0 to 6 and the lower one rows 7 to 15, so
    // together they cover the cell without overlap.
    EXPECT_EQ(font.row(223, y), y < 7 ? 0xFF : 0x00) << "upper half block, row " << y;
    EXPECT_EQ(font.row(220, y), y < 7 ? 0x00 : 0xFF) << "lower half block, row " << y;
    EXPECT_EQ(font.row(186, y), 0x36) << "double vertical line, row " << y;
  }
  // The leftmost pixel is the high bit: the top left corner's line runs right.
  EXPECT_FALSE(font.pixel(201, 1, 5));
  EXPECT_TRUE(font.pixel(201, 2, 5));
  EXPECT_TRUE(font.pixel(201, 7, 5));
}

TEST(ConsoleFont, ParsesAnyPsf1Of8By16) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Bytes after the first 256 glyphs are ignored, and the last case parses although its mode
  // announces a Unicode table that is not there.
  const Case cases[] = {
      {"256 glyphs", psf1(0x00, 16, 256 * 16)},
      {"256 glyphs and a Unicode table", psf1(0x02, 16, 256 * 16 + 600)},
      {"512 glyphs, of which the first 256 count", psf1(0x03, 16, 512 * 16)},
  };
  for (const Case& c : cases) {
    const GlyphFont font = parsePsf1(c.bytes);
    // The comparison below has no end for the second range, so the row count must be right before
    // it runs.
    ASSERT_EQ(font.rows.size(), std::size_t{256 * 16}) << c.what;
    EXPECT_TRUE(std::equal(font.rows.begin(), font.rows.end(), c.bytes.begin() + 4)) << c.what;
  }
}

TEST(ConsoleFont, RefusesOtherFonts) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* reason;
  };
  Bytes wrongMagic = psf1(0x00, 16, 256 * 16);
  wrongMagic[1] = 0x05;
  // Each font breaks one rule. The 8 x 8 font is complete for its height, so only the height can
  // refuse it; the last one holds 300 glyphs, enough for the 256 used but not for the 512 its mode
  // declares.
  const Case cases[] = {
      {"no bytes", {}, "not a PSF1 font"},
      {"a PSF2 font", {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0}, "not a PSF1 font"},
      {"a wrong second magic byte", wrongMagic, "not a PSF1 font"},
      {"glyphs of 8 x 8", psf1(0x00, 8, 256 * 8), "8 pixels high"},
      {"a file cut short", psf1(0x00, 16, 256 * 16 - 1), "cut short"},
      {"512 glyphs cut short", psf1(0x01, 16, 300 * 16), "cut short"},
  };
  for (const Case& c : cases) {
    try {
      parsePsf1(c.bytes);
      ADD_FAILURE() << c.what << " was taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(ConsoleFont, ReadsPlainGzipAndNamesBad) {
  const Bytes bytes = psf1(0x00, 16, 256 * 16);
  const auto plain = scratchFile("plain.psf");
  const auto packed = scratchFile("packed.psf.gz");
  // The temporary stream is closed at the end of this statement, so the whole file is written
  // before it is loaded.
  std::ofstream(plain, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  gzFile out = gzopen(packed.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
  // Closing writes out what zlib still buffers and the gzip trailer, so it has to come before
  // loading.
  gzclose(out);

  for (const auto& path : {plain, packed}) {
    const GlyphFont font = loadPsfFont(path);
    EXPECT_TRUE(std::equal(font.rows.begin(), font.rows.end(), bytes.begin() + 4)) << path;
  }
  const auto missing = scratchFile("missing.psf.gz");
  try {
    loadPsfFont(missing);
    ADD_FAILURE() << "a missing font was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
  std::filesystem::remove(plain);
  std::filesystem::remove(packed);
}

}  // namespace
}  // namespace tallywick
