// The few facts of ASCII that more than one place needs, written once.
#pragma once

namespace tallywick {

// The bell: the PC's control code 7 in a printed text, and the byte that
// ends xterm's title sequence.
inline constexpr char kBell = 0x07;

// Letters in lower case; every other character as it is. Only ASCII, so that
// no locale changes what a key or a name means.
constexpr char asciiLowercase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char32_t asciiLowercase(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

}  // namespace tallywick
