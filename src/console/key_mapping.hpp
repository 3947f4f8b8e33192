// A desktop's key events as the PC keyboard reports keys: a character code,
// or code 0 and an extended code for keys without one. Shared by the window
// and the web page, and pure, so that a table of presses can test it.
//
// Characters come from the desktop's text input, which already knows the
// user's layout and dead keys; key presses give everything else (Enter,
// Backspace, Esc, Tab, Ctrl+letter, the function, cursor and editing keys)
// and decide whether the text that follows them is a character at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/ports.hpp"

namespace tallywick {

// Where a key sits on the keyboard, by its USB HID usage: the numbers that
// SDL's scancodes and the browser's KeyboardEvent.code both follow. Only
// the keys the mapping tells apart are named.
enum class KeyPosition : std::uint16_t {
  Unknown = 0,
  A = 4,  // to Z = 29, in alphabetical order
  Z = 29,
  Digit1 = 30,  // to Digit9 = 38, then Digit0
  Digit0 = 39,
  Enter = 40,
  Escape = 41,
  Backspace = 42,
  Tab = 43,
  Space = 44,
  Minus = 45,
  Equals = 46,
  Slash = 56,
  F1 = 58,  // to F12 = 69
  F12 = 69,
  Pause = 72,
  Insert = 73,
  Home = 74,
  PageUp = 75,
  Delete = 76,
  End = 77,
  PageDown = 78,
  Right = 79,
  Left = 80,
  Down = 81,
  Up = 82,
  KeypadEnter = 88,
  Keypad1 = 89,  // to Keypad9 = 97, then Keypad0
  Keypad0 = 98,
  KeypadPeriod = 99,
};

constexpr KeyPosition letterKey(char lowercase) {
  return static_cast<KeyPosition>(static_cast<int>(KeyPosition::A) + (lowercase - 'a'));
}
constexpr KeyPosition digitKey(int digit) {
  return digit == 0 ? KeyPosition::Digit0 : static_cast<KeyPosition>(static_cast<int>(KeyPosition::Digit1) + digit - 1);
}
constexpr KeyPosition functionKey(int number) {
  return static_cast<KeyPosition>(static_cast<int>(KeyPosition::F1) + number - 1);
}
constexpr KeyPosition keypadDigitKey(int digit) {
  return digit == 0 ? KeyPosition::Keypad0
                    : static_cast<KeyPosition>(static_cast<int>(KeyPosition::Keypad1) + digit - 1);
}

// The keys held with a press, a bit each (the bits SDL uses, so a window
// passes its state on as it is).
namespace key_modifier {
inline constexpr std::uint16_t kNone = 0;
inline constexpr std::uint16_t kLeftShift = 0x0001;
inline constexpr std::uint16_t kRightShift = 0x0002;
inline constexpr std::uint16_t kLeftCtrl = 0x0040;
inline constexpr std::uint16_t kRightCtrl = 0x0080;
inline constexpr std::uint16_t kLeftAlt = 0x0100;
inline constexpr std::uint16_t kRightAlt = 0x0200;  // AltGr on most layouts
inline constexpr std::uint16_t kLeftSuper = 0x0400;
inline constexpr std::uint16_t kRightSuper = 0x0800;
inline constexpr std::uint16_t kNumLock = 0x1000;
inline constexpr std::uint16_t kShift = kLeftShift | kRightShift;
inline constexpr std::uint16_t kCtrl = kLeftCtrl | kRightCtrl;
inline constexpr std::uint16_t kAlt = kLeftAlt | kRightAlt;
inline constexpr std::uint16_t kSuper = kLeftSuper | kRightSuper;
}  // namespace key_modifier

struct KeyDown {
  KeyPosition position = KeyPosition::Unknown;
  // The character the user's layout puts on the key, unshifted (a letter in
  // lower case); 0 for a key that types none.
  char32_t layoutCharacter = 0;
  std::uint16_t modifiers = key_modifier::kNone;
  bool repeat = false;
};

struct KeyAction {
  enum class Kind : std::uint8_t { None, Input, ToggleFullScreen };
  Kind kind = Kind::None;
  InputEvent event;
};

KeyAction actionForKeyDown(const KeyDown& press);

// The PC key texts (one code page 437 byte each) of text that the desktop
// reports as typed. `producedBy` is the key press that came before it, if
// any: text that press already gave as a key, or that only repeats the
// letter of an Alt or Ctrl combination, is no character.
std::string keysForText(std::string_view utf8, const std::optional<KeyDown>& producedBy);

}  // namespace tallywick
