#include "console/web/page_keys.hpp"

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

}  // namespace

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
