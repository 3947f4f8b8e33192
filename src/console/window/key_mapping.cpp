#include "console/window/key_mapping.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "console/cp437.hpp"

namespace tallywick {

namespace {

// The PC keyboard's codes. Its extended codes for Alt+letter are the scan
// codes of the letter keys, which follow the US layout's rows.
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kCtrlEnter = 10;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kCtrlBackspace = 127;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kAltBackspace = 14;
constexpr std::uint8_t kShiftTab = 15;
constexpr std::uint8_t kCtrlTab = 148;
constexpr std::uint8_t kAltTab = 165;

enum class Modifier : std::uint8_t { Plain, Shift, Ctrl, Alt };

// The PC gives a key one code per modifier, Alt taking precedence over Ctrl
// and Ctrl over Shift.
struct ExtendedCodes {
  SDL_Scancode scancode;
  std::array<std::uint8_t, 4> byModifier;  // Plain, Shift, Ctrl, Alt; 0 for none
};

constexpr std::array<ExtendedCodes, 11> kFunctionKeys = {{
    {SDL_SCANCODE_F2, {60, 85, 95, 105}},
    {SDL_SCANCODE_F3, {61, 86, 96, 106}},
    {SDL_SCANCODE_F4, {62, 87, 97, 107}},
    {SDL_SCANCODE_F5, {63, 88, 98, 108}},
    {SDL_SCANCODE_F6, {64, 89, 99, 109}},
    {SDL_SCANCODE_F7, {65, 90, 100, 110}},
    {SDL_SCANCODE_F8, {66, 91, 101, 111}},
    {SDL_SCANCODE_F9, {67, 92, 102, 112}},
    {SDL_SCANCODE_F10, {68, 93, 103, 113}},
    {SDL_SCANCODE_F11, {133, 135, 137, 139}},
    {SDL_SCANCODE_F12, {134, 136, 138, 140}},
}};

// The grey cursor and editing keys. Shift does not change them.
constexpr std::array<ExtendedCodes, 10> kEditingKeys = {{
    {SDL_SCANCODE_HOME, {71, 71, 119, 151}},
    {SDL_SCANCODE_UP, {72, 72, 141, 152}},
    {SDL_SCANCODE_PAGEUP, {73, 73, 132, 153}},
    {SDL_SCANCODE_LEFT, {75, 75, 115, 155}},
    {SDL_SCANCODE_RIGHT, {77, 77, 116, 157}},
    {SDL_SCANCODE_END, {79, 79, 117, 159}},
    {SDL_SCANCODE_DOWN, {80, 80, 145, 160}},
    {SDL_SCANCODE_PAGEDOWN, {81, 81, 118, 161}},
    {SDL_SCANCODE_INSERT, {82, 82, 146, 162}},
    {SDL_SCANCODE_DELETE, {83, 83, 147, 163}},
}};

// Keypad keys are the editing keys while Num Lock is off (or Shift lifts it);
// with Num Lock on they type digits, which arrive as text.
struct KeypadKey {
  SDL_Scancode keypad;
  SDL_Scancode editing;
};
constexpr std::array<KeypadKey, 10> kKeypadEditing = {{
    {SDL_SCANCODE_KP_7, SDL_SCANCODE_HOME},
    {SDL_SCANCODE_KP_8, SDL_SCANCODE_UP},
    {SDL_SCANCODE_KP_9, SDL_SCANCODE_PAGEUP},
    {SDL_SCANCODE_KP_4, SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_KP_6, SDL_SCANCODE_RIGHT},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_2, SDL_SCANCODE_DOWN},
    {SDL_SCANCODE_KP_3, SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_INSERT},
    {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_DELETE},
}};

struct AltCode {
  SDL_Scancode scancode;
  std::uint8_t code;
};
constexpr std::array<AltCode, 38> kAltCharacterKeys = {{
    {SDL_SCANCODE_Q, 16},      {SDL_SCANCODE_W, 17},       {SDL_SCANCODE_E, 18},  {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},      {SDL_SCANCODE_Y, 21},       {SDL_SCANCODE_U, 22},  {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},      {SDL_SCANCODE_P, 25},       {SDL_SCANCODE_A, 30},  {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},      {SDL_SCANCODE_F, 33},       {SDL_SCANCODE_G, 34},  {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},      {SDL_SCANCODE_K, 37},       {SDL_SCANCODE_L, 38},  {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},      {SDL_SCANCODE_C, 46},       {SDL_SCANCODE_V, 47},  {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},      {SDL_SCANCODE_M, 50},       {SDL_SCANCODE_1, 120}, {SDL_SCANCODE_2, 121},
    {SDL_SCANCODE_3, 122},     {SDL_SCANCODE_4, 123},      {SDL_SCANCODE_5, 124}, {SDL_SCANCODE_6, 125},
    {SDL_SCANCODE_7, 126},     {SDL_SCANCODE_8, 127},      {SDL_SCANCODE_9, 128}, {SDL_SCANCODE_0, 129},
    {SDL_SCANCODE_MINUS, 130}, {SDL_SCANCODE_EQUALS, 131},
}};

KeyAction key(std::uint8_t code) {
  return KeyAction{KeyAction::Kind::Input, {InputKind::Key, std::string(1, static_cast<char>(code))}};
}

KeyAction extendedKey(std::uint8_t code) {
  if (code == 0) return KeyAction{};
  return KeyAction{KeyAction::Kind::Input, {InputKind::Key, std::string{'\0', static_cast<char>(code)}}};
}

KeyAction event(InputKind kind) {
  return KeyAction{KeyAction::Kind::Input, {kind, {}}};
}

// For keys that type no character: either Alt counts, the right one too, as
// it is Alt on a US layout. Windows or Super keys make the press the desktop's.
Modifier modifierOf(std::uint16_t modifiers) {
  if ((modifiers & KMOD_ALT) != 0) return Modifier::Alt;
  if ((modifiers & KMOD_CTRL) != 0) return Modifier::Ctrl;
  if ((modifiers & KMOD_SHIFT) != 0) return Modifier::Shift;
  return Modifier::Plain;
}

template <typename Table>
const ExtendedCodes* findCodes(const Table& table, SDL_Scancode scancode) {
  const auto found =
      std::find_if(table.begin(), table.end(), [scancode](const ExtendedCodes& e) { return e.scancode == scancode; });
  return found == table.end() ? nullptr : &*found;
}

SDL_Scancode keypadAsEditing(const KeyDown& press) {
  const bool numLockActs = (press.modifiers & KMOD_NUM) != 0 && (press.modifiers & KMOD_SHIFT) == 0;
  if (numLockActs) return SDL_SCANCODE_UNKNOWN;
  for (const KeypadKey& k : kKeypadEditing) {
    if (k.keypad == press.scancode) return k.editing;
  }
  return SDL_SCANCODE_UNKNOWN;
}

std::optional<KeyAction> controlKeyAction(const KeyDown& press, Modifier modifier) {
  switch (press.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (modifier == Modifier::Alt) {
        return press.repeat ? KeyAction{} : KeyAction{KeyAction::Kind::ToggleFullScreen, {}};
      }
      return key(modifier == Modifier::Ctrl ? kCtrlEnter : kEnter);
    case SDL_SCANCODE_BACKSPACE:
      if (modifier == Modifier::Alt) return extendedKey(kAltBackspace);
      return key(modifier == Modifier::Ctrl ? kCtrlBackspace : kBackspace);
    case SDL_SCANCODE_ESCAPE:
      return modifier == Modifier::Alt || modifier == Modifier::Ctrl ? KeyAction{} : key(kEsc);
    case SDL_SCANCODE_TAB:
      if (modifier == Modifier::Plain) return key(kTab);
      return extendedKey(modifier == Modifier::Shift ? kShiftTab : modifier == Modifier::Ctrl ? kCtrlTab : kAltTab);
    case SDL_SCANCODE_PAUSE:
      return modifier == Modifier::Ctrl ? event(InputKind::Break) : KeyAction{};
    default:
      return std::nullopt;
  }
}

// Keys that type characters: only Ctrl and the left Alt make them PC keys of
// their own. The right Alt is AltGr on most layouts, where it types characters.
KeyAction characterKeyAction(const KeyDown& press) {
  const bool ctrl = (press.modifiers & KMOD_CTRL) != 0;
  const bool leftAlt = (press.modifiers & KMOD_LALT) != 0;
  if (ctrl && (press.modifiers & KMOD_ALT) != 0) return KeyAction{};
  if (leftAlt) {
    for (const AltCode& a : kAltCharacterKeys) {
      if (a.scancode == press.scancode) return extendedKey(a.code);
    }
    return KeyAction{};
  }
  if (ctrl && press.key >= SDLK_a && press.key <= SDLK_z) {
    if (press.key == SDLK_c) return event(InputKind::Break);
    return key(static_cast<std::uint8_t>(press.key - SDLK_a + 1));
  }
  return KeyAction{};
}

// UTF-8 to code points; a broken sequence becomes U+FFFD, which no code page
// 437 glyph has.
std::vector<char32_t> codePoints(std::string_view utf8) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      valid = valid && (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    out.push_back(valid ? c : U'\uFFFD');
    i += valid ? static_cast<std::size_t>(length) : 1;
  }
  return out;
}

// The printable glyphs only: 1 to 31 and 127 are typed as control keys, never
// as the pictures that stand for them.
std::optional<std::uint8_t> cp437Character(char32_t c) {
  for (int code = 32; code <= 255; ++code) {
    if (code != 127 && cp437ToUnicode(static_cast<std::uint8_t>(code)) == c) return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

bool onlyRepeatsTheKey(std::string_view utf8, SDL_Keycode key) {
  if (utf8.size() != 1 || key <= 0 || key >= 128) return false;
  const char c = utf8[0];
  const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == static_cast<char>(key);
}

bool isCharacter(std::string_view utf8, const KeyDown& press) {
  if (actionForKeyDown(press).kind != KeyAction::Kind::None) return false;
  if ((press.modifiers & (KMOD_CTRL | KMOD_LALT | KMOD_GUI)) != 0) return false;
  if ((press.modifiers & KMOD_RALT) != 0 && onlyRepeatsTheKey(utf8, press.key)) return false;
  return true;
}

}  // namespace

KeyAction actionForKeyDown(const KeyDown& press) {
  // Every F1 press counts, whatever is held and however often it repeats.
  if (press.scancode == SDL_SCANCODE_F1) return event(InputKind::F1Press);
  if ((press.modifiers & KMOD_GUI) != 0) return KeyAction{};
  const Modifier modifier = modifierOf(press.modifiers);
  const auto index = static_cast<std::size_t>(modifier);
  if (const ExtendedCodes* f = findCodes(kFunctionKeys, press.scancode)) return extendedKey(f->byModifier[index]);
  const SDL_Scancode editing = keypadAsEditing(press);
  if (const ExtendedCodes* e = findCodes(kEditingKeys, editing != SDL_SCANCODE_UNKNOWN ? editing : press.scancode)) {
    return extendedKey(e->byModifier[index]);
  }
  if (auto control = controlKeyAction(press, modifier)) return *control;
  return characterKeyAction(press);
}

std::string keysForText(std::string_view utf8, const std::optional<KeyDown>& producedBy) {
  if (producedBy && !isCharacter(utf8, *producedBy)) return "";
  std::string keys;
  for (const char32_t c : codePoints(utf8)) {
    if (const auto code = cp437Character(c)) keys += static_cast<char>(*code);
  }
  return keys;
}

}  // namespace tallywick
