#include "console/web/page_keys.hpp"

#include <array>
#include <utility>

#include "console/cp437.hpp"
#include "console/pc_keys.hpp"
#include "console/utf8.hpp"

namespace tallywick {

namespace {

using key_modifier::kAlt;
using key_modifier::kCtrl;
using key_modifier::kSuper;

bool heldWithShortcutKey(const KeyDown& press) {
  return (press.modifiers & (kCtrl | kAlt | kSuper)) != 0;
}

bool drillReadsWithoutText(const InputEvent& event) {
  return event.kind == InputKind::Key &&
         (event.text == key_text::kEnter || event.text == key_text::kBackspace || event.text == key_text::kEsc);
}

// A browser names the character a press types, with Shift applied; the
// mapping wants the key's own letter for Ctrl+letter.
char32_t layoutCharacterOf(char32_t typed) {
  if (typed >= U'A' && typed <= U'Z') return typed - U'A' + U'a';
  return typed;
}

// The browser has already applied Num Lock to what a keypad key types, and
// where it reports no lock at all (a Mac has none) the keypad still types
// digits: a digit from the keypad is a digit.
std::uint16_t withNumLockAsTyped(const PageKeyDown& down) {
  const int position = static_cast<int>(down.position);
  const bool onKeypad =
      position >= static_cast<int>(KeyPosition::Keypad1) && position <= static_cast<int>(KeyPosition::KeypadPeriod);
  const bool typesDigit = (down.typed >= U'0' && down.typed <= U'9') || down.typed == U'.';
  return onKeypad && typesDigit ? static_cast<std::uint16_t>(down.modifiers | key_modifier::kNumLock) : down.modifiers;
}

// KeyboardEvent.code names the keys by their place on a US keyboard, as USB
// HID usages do; these are the ones without a run of letters, digits or
// function keys.
struct NamedCode {
  std::string_view code;
  int usage;
};
constexpr std::array<NamedCode, 35> kNamedCodes = {{
    {"Enter", 40},         {"Escape", 41},         {"Backspace", 42},
    {"Tab", 43},           {"Space", 44},          {"Minus", 45},
    {"Equal", 46},         {"BracketLeft", 47},    {"BracketRight", 48},
    {"Backslash", 49},     {"Semicolon", 51},      {"Quote", 52},
    {"Backquote", 53},     {"Comma", 54},          {"Period", 55},
    {"Slash", 56},         {"Pause", 72},          {"Insert", 73},
    {"Home", 74},          {"PageUp", 75},         {"Delete", 76},
    {"End", 77},           {"PageDown", 78},       {"ArrowRight", 79},
    {"ArrowLeft", 80},     {"ArrowDown", 81},      {"ArrowUp", 82},
    {"NumpadDivide", 84},  {"NumpadMultiply", 85}, {"NumpadSubtract", 86},
    {"NumpadAdd", 87},     {"NumpadEnter", 88},    {"Numpad0", 98},
    {"NumpadDecimal", 99}, {"IntlBackslash", 100},
}};

// "Digit7" and the like: the number after `prefix`, within first..last.
std::optional<int> numberAfter(std::string_view code, std::string_view prefix, int first, int last) {
  if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return std::nullopt;
  int number = 0;
  for (const char c : code.substr(prefix.size())) {
    if (c < '0' || c > '9' || number > last) return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < first || number > last) return std::nullopt;
  return number;
}

// The one character KeyboardEvent.key names, or 0 for a named key ("Enter",
// "Shift", "Dead"): a name is more than one character.
char32_t typedCharacter(std::string_view key) {
  if (key.empty()) return 0;
  const std::vector<char32_t> characters = utf8CodePoints(key);
  return characters.size() == 1 ? characters.front() : 0;
}

std::uint16_t modifierBitsOf(std::string_view names) {
  constexpr std::array<std::pair<std::string_view, std::uint16_t>, 5> kBits = {{
      {"Shift", key_modifier::kLeftShift},
      {"Control", key_modifier::kLeftCtrl},
      {"Alt", key_modifier::kLeftAlt},
      {"Meta", key_modifier::kLeftSuper},
      {"NumLock", key_modifier::kNumLock},
  }};
  std::uint16_t bits = key_modifier::kNone;
  bool altGraph = false;
  while (!names.empty()) {
    const std::size_t space = names.find(' ');
    const std::string_view name = names.substr(0, space);
    names = space == std::string_view::npos ? std::string_view{} : names.substr(space + 1);
    if (name == "AltGraph") altGraph = true;
    for (const auto& [known, bit] : kBits) {
      if (name == known) bits = static_cast<std::uint16_t>(bits | bit);
    }
  }
  // AltGr has already chosen the character, so what it also reports as Ctrl
  // and Alt is no shortcut.
  if (altGraph) bits = static_cast<std::uint16_t>(bits & ~(kCtrl | kAlt));
  return bits;
}

}  // namespace

KeyPosition keyPositionOfCode(std::string_view code) {
  for (const NamedCode& named : kNamedCodes) {
    if (named.code == code) return static_cast<KeyPosition>(named.usage);
  }
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return letterKey(static_cast<char>(code[3] - 'A' + 'a'));
  if (const std::optional<int> digit = numberAfter(code, "Digit", 0, 9)) return digitKey(*digit);
  if (const std::optional<int> digit = numberAfter(code, "Numpad", 1, 9)) return keypadDigitKey(*digit);
  if (const std::optional<int> number = numberAfter(code, "F", 1, 12)) return functionKey(*number);
  return KeyPosition::Unknown;
}

PageKeyDown pageKeyDownOf(std::string_view code, std::string_view key, std::string_view modifiers, bool repeat) {
  return PageKeyDown{keyPositionOfCode(code), typedCharacter(key), modifierBitsOf(modifiers), repeat};
}

std::optional<InputEvent> pageKeyEvent(const PageKeyDown& down) {
  const KeyDown press{down.position, layoutCharacterOf(down.typed), withNumLockAsTyped(down), down.repeat};
  const char32_t typed = down.typed;
  const KeyAction action = actionForKeyDown(press);
  if (action.kind == KeyAction::Kind::Input) {
    if (action.event.kind == InputKind::F1Press) return action.event;
    if (action.event.kind == InputKind::Break) {
      if (press.position == KeyPosition::Pause) return action.event;
      return std::nullopt;  // Ctrl+C: the browser copies
    }
  }
  if (heldWithShortcutKey(press)) return std::nullopt;
  if (action.kind == KeyAction::Kind::Input) {
    if (drillReadsWithoutText(action.event)) return action.event;
    return std::nullopt;
  }
  if (typed == 0) return std::nullopt;
  std::string utf8;
  appendUtf8(utf8, typed);
  const std::string keys = keysForText(utf8, press);
  if (keys.size() != 1) return std::nullopt;
  return InputEvent{InputKind::Key, keys};
}

int packInput(const InputEvent& event) {
  const auto byte = [&](std::size_t i) {
    return i < event.text.size() ? static_cast<unsigned char>(event.text[i]) : 0;
  };
  return static_cast<int>(event.kind) << 24 | static_cast<int>(event.text.size() & 0xFF) << 16 | byte(0) << 8 | byte(1);
}

InputEvent unpackInput(int packed) {
  const auto kind = static_cast<InputKind>((packed >> 24) & 0xFF);
  const int length = (packed >> 16) & 0xFF;
  std::string text;
  if (length >= 1) text += static_cast<char>((packed >> 8) & 0xFF);
  if (length >= 2) text += static_cast<char>(packed & 0xFF);
  return InputEvent{kind, text};
}

}  // namespace tallywick
