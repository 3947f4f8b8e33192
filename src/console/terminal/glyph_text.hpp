// How a code page 437 glyph byte is written to the terminal: its Unicode form
// where the locale speaks UTF-8, otherwise an ASCII character that keeps the
// frame, the highlight and the hearts readable.
#pragma once

#include <cstdint>
#include <string>

namespace tallywick {

enum class TerminalCharset : std::uint8_t { Utf8, Ascii };

char asciiStandIn(std::uint8_t glyph);
std::string terminalGlyphText(std::uint8_t glyph, TerminalCharset charset);

}  // namespace tallywick
