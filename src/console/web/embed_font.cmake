# Writes the C++ source of the drill's built-in font from a decompressed PSF1
# file. Run as
#   cmake -DFONT=<font.psf> -DOUTPUT=<source.cpp> -P embed_font.cmake
# The page cannot read the system's gzip'd font at run time, so the build
# bakes the file in as it is; the page reads it with the same PSF reader as
# the window, which checks it.
file(READ "${FONT}" font HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${font}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new" "// Made by embed_font.cmake from ${FONT}. The font is under the GPL, version 2:
// see FONT-LICENSE.txt beside the page.
#include \"console/picture/psf_font.hpp\"
#include \"console/web/web_front_end.hpp\"

namespace tallywick {

GlyphFont builtInFont() {
  static constexpr std::uint8_t kPsfFile[] = {
${bytes}};
  return parsePsf1(kPsfFile);
}

}  // namespace tallywick
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
