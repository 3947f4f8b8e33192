// Code page 437, the PC's character set: every glyph byte the drill writes
// (hearts, blocks, double-line frames) as the Unicode character that looks
// like it. One table for every front end and for the test machine's dumps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tallywick {

// Codes 1 to 31 and 127 give their graphic forms (3 is a heart); 0 is blank.
char32_t cp437ToUnicode(std::uint8_t glyph);
std::string cp437ToUtf8(std::uint8_t glyph);
// The character code that typing `character` gives, if code page 437 has
// it: 32 to 126 and 128 to 255. The pictures of the control codes (1 to 31,
// 127) are never typed as characters; those codes come from control keys.
std::optional<std::uint8_t> typedCp437(char32_t character);

}  // namespace tallywick
