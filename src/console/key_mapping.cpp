#include "console/key_mapping.hpp"

#include <algorithm>
#include <array>

#include "console/ascii.hpp"
#include "console/cp437.hpp"
#include "console/pc_keyboard.hpp"
#include "console/pc_keys.hpp"
#include "console/utf8.hpp"

namespace tallywick {

namespace {

using key_modifier::kAlt;
using key_modifier::kCtrl;
using key_modifier::kLeftAlt;
using key_modifier::kNumLock;
using key_modifier::kRightAlt;
using key_modifier::kShift;
using key_modifier::kSuper;

// Where the table's keys sit, by USB HID usage.
struct PlacedKey {
  KeyPosition position;
  PcKey key;
};
constexpr std::array<PlacedKey, 14> kNamedKeys = {{
    {KeyPosition::Home, PcKey::Home},
    {KeyPosition::Up, PcKey::Up},
    {KeyPosition::PageUp, PcKey::PageUp},
    {KeyPosition::Left, PcKey::Left},
    {KeyPosition::Right, PcKey::Right},
    {KeyPosition::End, PcKey::End},
    {KeyPosition::Down, PcKey::Down},
    {KeyPosition::PageDown, PcKey::PageDown},
    {KeyPosition::Insert, PcKey::Insert},
    {KeyPosition::Delete, PcKey::Delete},
    {KeyPosition::Enter, PcKey::Enter},
    {KeyPosition::KeypadEnter, PcKey::Enter},
    {KeyPosition::Backspace, PcKey::Backspace},
    {KeyPosition::Tab, PcKey::Tab},
}};

// Keypad keys are the editing keys while Num Lock is off (or Shift lifts it);
// with Num Lock on they type digits, which arrive as text.
struct KeypadKey {
  KeyPosition keypad;
  PcKey editing;
};
constexpr std::array<KeypadKey, 10> kKeypadEditing = {{
    {keypadDigitKey(7), PcKey::Home},
    {keypadDigitKey(8), PcKey::Up},
    {keypadDigitKey(9), PcKey::PageUp},
    {keypadDigitKey(4), PcKey::Left},
    {keypadDigitKey(6), PcKey::Right},
    {keypadDigitKey(1), PcKey::End},
    {keypadDigitKey(2), PcKey::Down},
    {keypadDigitKey(3), PcKey::PageDown},
    {keypadDigitKey(0), PcKey::Insert},
    {KeyPosition::KeypadPeriod, PcKey::Delete},
}};

KeyAction keyFor(PcKey key, PcModifier modifier) {
  const std::string text = pcKeyText(pcCode(key, modifier));
  if (text.empty()) return KeyAction{};
  return KeyAction{KeyAction::Kind::Input, {InputKind::Key, text}};
}

// For events that carry no key text; the kind alone tells the receiver what happened.
KeyAction event(InputKind kind) {
  return KeyAction{KeyAction::Kind::Input, {kind, {}}};
}

// True when at least one of the given bits is set, so kCtrl asks for either Ctrl key, not for
// both.
bool holds(const KeyDown& press, std::uint16_t modifiers) {
  return (press.modifiers & modifiers) != 0;
}

// For keys that type no character: either Alt counts, the right one too, as
// it is Alt on a US layout. Windows or Super keys make the press the desktop's.
PcModifier modifierOf(const KeyDown& press) {
  return pcModifierOf(holds(press, kShift), holds(press, kCtrl), holds(press, kAlt));
}

std::optional<PcKey> namedKey(const KeyDown& press) {
  const bool numLockActs = holds(press, kNumLock) && !holds(press, kShift);
  for (const KeypadKey& k : kKeypadEditing) {
    if (k.keypad == press.position) return numLockActs ? std::nullopt : std::optional<PcKey>(k.editing);
  }
  const int position = static_cast<int>(press.position);
  if (position >= static_cast<int>(functionKey(2)) && position <= static_cast<int>(KeyPosition::F12))
    return pcFunctionKey(position - static_cast<int>(KeyPosition::F1) + 1);
  for (const PlacedKey& k : kNamedKeys) {
    if (k.position == press.position) return k.key;
  }
  return std::nullopt;
}

std::optional<KeyAction> controlKeyAction(const KeyDown& press, PcModifier modifier) {
  switch (press.position) {
    case KeyPosition::Enter:
    case KeyPosition::KeypadEnter:
      if (modifier != PcModifier::Alt) return std::nullopt;
      return press.repeat ? KeyAction{} : KeyAction{KeyAction::Kind::ToggleFullScreen, {}};
    case KeyPosition::Escape:
      // Ctrl+Esc and Alt+Esc are the desktop's.
      return modifier == PcModifier::Alt || modifier == PcModifier::Ctrl ? KeyAction{}
                                                                         : keyFor(PcKey::Escape, modifier);
    case KeyPosition::Pause:
      return modifier == PcModifier::Ctrl ? event(InputKind::Break) : KeyAction{};
    default:
      return std::nullopt;
  }
}

// The key in a place, for Alt, which goes by the place as the PC's scan
// codes do.
std::optional<PcKey> typingKeyAt(KeyPosition position) {
  const int at = static_cast<int>(position);
  if (position >= KeyPosition::A && position <= KeyPosition::Z)
    return pcLetterKey(static_cast<char>('a' + at - static_cast<int>(KeyPosition::A)));
  if (position >= KeyPosition::Digit1 && position <= KeyPosition::Digit0)
    return static_cast<PcKey>(static_cast<int>(PcKey::Digit1) + at - static_cast<int>(KeyPosition::Digit1));
  if (position == KeyPosition::Minus) return PcKey::Minus;
  if (position == KeyPosition::Equals) return PcKey::Equals;
  return std::nullopt;
}

// Keys that type characters: only Ctrl and the left Alt make them PC keys of
// their own. The right Alt is AltGr on most layouts, where it types characters.
KeyAction characterKeyAction(const KeyDown& press) {
  const bool ctrl = holds(press, kCtrl);
  if (ctrl && holds(press, kAlt)) return KeyAction{};
  if (holds(press, kLeftAlt)) {
    const std::optional<PcKey> key = typingKeyAt(press.position);
    return key ? keyFor(*key, PcModifier::Alt) : KeyAction{};
  }
  // Ctrl+letter goes by the layout's letter, as the PC's keyboard driver does.
  const char32_t letter = press.layoutCharacter;
  if (ctrl && letter >= U'a' && letter <= U'z') {
    if (letter == U'c') return event(InputKind::Break);
    return keyFor(pcLetterKey(static_cast<char>(letter)), PcModifier::Ctrl);
  }
  return KeyAction{};
}

bool onlyRepeatsTheKey(std::string_view utf8, char32_t layoutCharacter) {
  if (utf8.size() != 1 || layoutCharacter == 0 || layoutCharacter >= 128) return false;
  const char c = utf8[0];
  const char lower = asciiLowercase(c);
  return static_cast<char32_t>(lower) == layoutCharacter;
}

bool isCharacter(std::string_view utf8, const KeyDown& press) {
  // A press that already gave a key or an event, such as Enter, must not give its text as well.
  // Actions that queue nothing, such as the full-screen switch, also count here.
  if (actionForKeyDown(press).kind != KeyAction::Kind::None) return false;
  // These combinations may have no action of their own, yet their text is still dropped: Ctrl+1
  // types no "1".
  if (holds(press, kCtrl | kLeftAlt | kSuper)) return false;
  if (holds(press, kRightAlt) && onlyRepeatsTheKey(utf8, press.layoutCharacter)) return false;
  return true;
}

}  // namespace

KeyAction actionForKeyDown(const KeyDown& press) {
  // Every F1 press counts, whatever is held and however often it repeats.
  if (press.position == KeyPosition::F1) return event(InputKind::F1Press);
  if (holds(press, kSuper)) return KeyAction{};
  const PcModifier modifier = modifierOf(press);
  if (auto control = controlKeyAction(press, modifier)) return *control;
  if (const std::optional<PcKey> key = namedKey(press)) return keyFor(*key, modifier);
  return characterKeyAction(press);
}

// Without a press the text is taken as typed. The result holds one byte per key, may be shorter
// than the text and may be empty.
std::string keysForText(std::string_view utf8, const std::optional<KeyDown>& producedBy) {
  if (producedBy && !isCharacter(utf8, *producedBy)) return "";
  std::string keys;
  for (const char32_t c : utf8CodePoints(utf8)) {
    // Characters outside the code page are skipped and the rest kept, so "é€" gives only the byte
    // for "é". Line ends and other control characters are skipped too.
    if (const auto code = typedCp437(c)) keys += static_cast<char>(*code);
  }
  return keys;
}

}  // namespace tallywick
