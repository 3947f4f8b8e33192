// The PC keyboard's vocabulary: a key arrives as one character code, or as
// code 0 followed by an extended code for a key that has no character. Every
// front end produces these texts and the drill compares against them, so the
// codes are written here once.
#pragma once

#include <string>
#include <string_view>

namespace tallywick {

namespace pc_key {

// Character codes of the keys that type control characters.
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kSpace = 32;

// Extended codes of the keys alone; with Shift, Ctrl or Alt they give the
// codes of the PC keyboard's table (console/pc_keyboard.hpp).
inline constexpr int kF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPageUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPageDown = 81;
inline constexpr int kInsert = 82;
inline constexpr int kDelete = 83;

}  // namespace pc_key

// The PC key text of a key with a character code.
inline std::string characterKeyText(int code) {
  return std::string(1, static_cast<char>(code));
}

// The PC key text of an extended key: code 0 followed by its code.
inline std::string extendedKeyText(int code) {
  return std::string{'\0', static_cast<char>(code)};
}

// True for a text a PC keyboard can produce: one character 1 to 255, or 0
// followed by a code 1 to 255.
inline bool isPcKeyText(std::string_view text) {
  if (text.size() == 1) return text[0] != '\0';
  return text.size() == 2 && text[0] == '\0' && text[1] != '\0';
}

// The texts the drill reads keys against.
namespace key_text {
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kBackspace = "\b";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kSpace = " ";
inline constexpr std::string_view kSlash = "/";
inline constexpr std::string_view kLeft{"\0K", 2};
// F1 while the trap is not armed: a key like any other.
inline constexpr std::string_view kF1{"\0;", 2};

// Written as literals so that they can be constant views; they must spell the
// codes above.
static_assert(kEnter[0] == pc_key::kEnter && kBackspace[0] == pc_key::kBackspace && kEsc[0] == pc_key::kEsc &&
              kSpace[0] == pc_key::kSpace && kLeft[1] == pc_key::kLeft && kF1[1] == pc_key::kF1);
}  // namespace key_text

}  // namespace tallywick
