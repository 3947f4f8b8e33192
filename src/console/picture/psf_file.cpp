// Reading the font from a file, gzip'd as distributions ship it. Apart from
// the font's own format, so that the page, which carries its font built in,
// needs no zlib.
#include <zlib.h>

#include <memory>
#include <stdexcept>

#include "console/picture/psf_font.hpp"

namespace tallywick {

namespace {

// A console font is a few kilobytes; anything far larger is not one.
constexpr std::size_t kLargestFontFile = 1 << 20;

struct GzipFileCloser {
  void operator()(gzFile file) const { gzclose(file); }
};

}  // namespace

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
