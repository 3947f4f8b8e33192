# Writes the C++ source of the drill's built-in font from a decompressed PSF1
# file: the 256 glyphs of 8 x 16 pixels, one byte a pixel row. Run as
#   cmake -DFONT=<font.psf> -DOUTPUT=<source.cpp> -P embed_font.cmake
# The page cannot read the system's gzip'd font at run time, so the build
# checks it and bakes it in.
file(READ "${FONT}" font HEX)
string(LENGTH "${font}" digits)
if(digits LESS 8)
  message(FATAL_ERROR "${FONT} is not a PSF1 font")
endif()
string(SUBSTRING "${font}" 0 4 magic)
string(SUBSTRING "${font}" 6 2 height)
if(NOT magic STREQUAL "3604" OR NOT height STREQUAL "10")
  message(FATAL_ERROR "${FONT} is not a PSF1 font of 8 x 16 glyphs")
endif()
# Header of 4 bytes, then 256 glyphs of 16 bytes.
math(EXPR needed "(4 + 256 * 16) * 2")
if(digits LESS needed)
  message(FATAL_ERROR "${FONT} is cut short")
endif()
string(SUBSTRING "${font}" 8 8192 glyphs)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${glyphs}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new" "// Made by embed_font.cmake from ${FONT}. The font is under the GPL, version 2:
// see FONT-LICENSE.txt beside the page.
#include <iterator>

#include \"console/web/web_front_end.hpp\"

namespace tallywick {

GlyphFont builtInFont() {
  static constexpr std::uint8_t kRows[] = {
${bytes}};
  return GlyphFont{{std::begin(kRows), std::end(kRows)}};
}

}  // namespace tallywick
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
