// The window's icon against the desktop entry's picture, rendered from its
// SVG by librsvg's rsvg-convert: wherever that rendering is one of the
// picture's colours outright (not an edge blended between two), the icon has
// the same colour; the sum's and the answer's letters, which an outline font
// draws there, are left out.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/window/window_icon.hpp"

namespace tallywick {
namespace {

struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
};

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// A PNG of 8-bit RGBA without interlacing, as rsvg-convert writes one.
std::optional<Rgba> readPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  Rgba image;
  std::string compressed;
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::uint32_t length = bigEndian32(bytes, at);
    const std::string type = bytes.substr(at + 4, 4);
    if (at + 12 + length > bytes.size()) return std::nullopt;
    if (type == "IHDR") {
      image.width = static_cast<int>(bigEndian32(bytes, at + 8));
      image.height = static_cast<int>(bigEndian32(bytes, at + 12));
      const char* format = bytes.data() + at + 16;  // depth, colour type, compression, filter, interlace
      if (format[0] != 8 || format[1] != 6 || format[4] != 0) return std::nullopt;
    }
    if (type == "IDAT") compressed += bytes.substr(at + 8, length);
    at += 12 + length;
  }
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  std::vector<unsigned char> raw((stride + 1) * static_cast<std::size_t>(image.height));
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      rawSize != raw.size()) {
    return std::nullopt;
  }
  std::vector<unsigned char> previous(stride, 0);
  std::vector<unsigned char> row(stride);
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* line = raw.data() + static_cast<std::size_t>(y) * (stride + 1);
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= 4 ? row[i - 4] : 0;
      const int b = previous[i];
      const int c = i >= 4 ? previous[i - 4] : 0;
      const int predictor = std::array<int, 5>{0, a, b, (a + b) / 2, paeth(a, b, c)}.at(line[0]);
      row[i] = static_cast<unsigned char>(line[1 + i] + predictor);
    }
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* p = row.data() + static_cast<std::size_t>(x) * 4;
      image.pixels.push_back(std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
    }
    previous = row;
  }
  return image;
}

bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Where an outline font draws the sum "2+3" and the answer "5".
bool inLetters(int x, int y) {
  return (x >= 10 && x <= 30 && y >= 12 && y <= 30) || (x >= 15 && x <= 25 && y >= 38 && y <= 47);
}

TEST(WindowIcon, IsTheDesktopEntrysPicture) {
  if (!installed("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed (Debian's librsvg2-bin package)";
  char scratch[] = "/tmp/tallywick-icon-XXXXXX.png";
  const int fd = mkstemps(scratch, 4);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string command = std::string("rsvg-convert -w 64 -h 64 -f png -o ") + scratch + " " TALLYWICK_ICON_SVG;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::optional<Rgba> rendered = readPng(scratch);
  std::remove(scratch);
  ASSERT_TRUE(rendered.has_value()) << "rsvg-convert wrote no 8-bit RGBA PNG";
  ASSERT_EQ(rendered->width, kIconSize);
  ASSERT_EQ(rendered->height, kIconSize);

  const std::vector<std::uint32_t> icon = drawWindowIcon(loadPsfFont(kConsoleFontPath));
  ASSERT_EQ(icon.size(), rendered->pixels.size());
  constexpr std::array<std::uint32_t, 5> kOutright = {0x00000000, 0xFF000000, 0xFFAA0000, 0xFF0000AA, 0xFFFFFF55};
  int compared = 0;
  int differing = 0;
  std::string firstDifferences;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      std::uint32_t want = rendered->pixels[static_cast<std::size_t>(y * kIconSize + x)];
      if ((want >> 24) == 0) want = 0;  // clear is clear, whatever its colour
      if (inLetters(x, y) || std::find(kOutright.begin(), kOutright.end(), want) == kOutright.end()) continue;
      ++compared;
      const std::uint32_t got = icon[static_cast<std::size_t>(y * kIconSize + x)];
      if (got == want) continue;
      if (++differing <= 5) {
        char line[80];
        std::snprintf(line, sizeof line, "  (%d, %d): the SVG has %08X, the icon %08X\n", x, y, want, got);
        firstDifferences += line;
      }
    }
  }
  // Nearly every pixel of the picture is one colour outright; a rendering
  // with few such pixels would compare nothing.
  EXPECT_GT(compared, kIconSize * kIconSize * 3 / 4);
  EXPECT_EQ(differing, 0) << "of " << compared << " pixels compared:\n" << firstDifferences;
}

}  // namespace
}  // namespace tallywick
