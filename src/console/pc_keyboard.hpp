// The PC keyboard in one table: for each key, the code it gives alone and
// with Shift, Ctrl or Alt. The terminal's decoder, the window's mapping and
// the page's all look their codes up here, so that a key gives the same code
// whatever the drill runs on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tallywick {

// The keys the table knows, by what they are on a PC's US keyboard.
enum class PcKey : std::uint8_t {
  F1,  // to F12, in order
  F12 = F1 + 11,
  Home,
  Up,
  PageUp,
  Left,
  Right,
  End,
  Down,
  PageDown,
  Insert,
  Delete,
  Enter,
  Backspace,
  Escape,
  Tab,
  A,  // to Z, in order
  Z = A + 25,
  Digit1,  // to Digit9, then Digit0: the top row's order
  Digit0 = Digit1 + 9,
  Minus,
  Equals,
};
inline constexpr int kPcKeyCount = static_cast<int>(PcKey::Equals) + 1;

constexpr PcKey pcFunctionKey(int number) {
  return static_cast<PcKey>(static_cast<int>(PcKey::F1) + number - 1);
}
constexpr PcKey pcLetterKey(char lowercase) {
  return static_cast<PcKey>(static_cast<int>(PcKey::A) + (lowercase - 'a'));
}
constexpr PcKey pcDigitKey(int digit) {
  return digit == 0 ? PcKey::Digit0 : static_cast<PcKey>(static_cast<int>(PcKey::Digit1) + digit - 1);
}

// The one modifier that decides a key's code.
enum class PcModifier : std::uint8_t { Plain, Shift, Ctrl, Alt };
inline constexpr int kPcModifierCount = 4;

// With several held, the PC's keyboard handler looks at Alt first, then
// Ctrl, then Shift: Ctrl+Alt+F2 is Alt+F2.
constexpr PcModifier pcModifierOf(bool shift, bool ctrl, bool alt) {
  if (alt) return PcModifier::Alt;
  if (ctrl) return PcModifier::Ctrl;
  if (shift) return PcModifier::Shift;
  return PcModifier::Plain;
}

struct PcCode {
  enum class Kind : std::uint8_t {
    None,       // the PC gives nothing for it
    Typed,      // the character the keyboard's layout types
    Character,  // a character code
    Extended,   // code 0, then this code
  };
  Kind kind = Kind::None;
  std::uint8_t code = 0;

  friend bool operator==(const PcCode&, const PcCode&) = default;
};

struct PcKeyCodes {
  PcKey key;
  std::array<PcCode, kPcModifierCount> byModifier;  // in PcModifier's order
};

// Every key of the table, in PcKey's order.
std::span<const PcKeyCodes> pcKeyboard();

PcCode pcCode(PcKey key, PcModifier modifier);

// The PC key text of a code: one character, or code 0 and the extended code;
// empty for None and Typed.
std::string pcKeyText(PcCode code);

// The key a character names when typed with Alt or Ctrl (a letter in either
// case, a digit, "-" or "="), if it names one.
std::optional<PcKey> pcKeyOfCharacter(char c);

}  // namespace tallywick
