#include "console/terminal/glyph_text.hpp"

#include <string_view>

#include "console/cp437.hpp"

namespace tallywick {

namespace {

// Stand-ins for codes 0 to 31, one character each. The heart (3) becomes "*"
// so that a right answer's two marks stay visible as a pair.
constexpr std::string_view kLowStandIns = " @@*+++o#o#mfdd*><|!PS_|^v><L-^v";

// Stand-ins for codes 128 to 255: accented letters lose their accents, every
// line-drawing glyph becomes "+", "-", "|" or "=", and the blocks become "#".
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    ":%#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutPOOd8fen"
    "=+><||/=o..vn2# ";

static_assert(kLowStandIns.size() == 32);
static_assert(kHighStandIns.size() == 128);

}  // namespace

char asciiStandIn(std::uint8_t glyph) {
  if (glyph < 32) return kLowStandIns[glyph];
  if (glyph == 127) return '^';
  if (glyph < 128) return static_cast<char>(glyph);
  return kHighStandIns[glyph - 128];
}

std::string terminalGlyphText(std::uint8_t glyph, TerminalCharset charset) {
  if (charset == TerminalCharset::Ascii) return std::string(1, asciiStandIn(glyph));
  return cp437ToUtf8(glyph);
}

}  // namespace tallywick
