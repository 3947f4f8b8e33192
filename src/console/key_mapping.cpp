/*
 * Turns one key press or one piece of typed text into what a PC keyboard would report. A press
 * goes through actionForKeyDown, which tries F1, the function keys, the editing keys, the control
 * keys and the character keys in turn, and stops at the first that knows the key. Text goes
 * through keysForText, which asks actionForKeyDown about the press behind it, so that one
 * keystroke never counts both as a key and as a character. Nothing is remembered between calls:
 * the tables are constant, and the caller must hand over the press that belongs to the text.
 */
#include "console/key_mapping.hpp"

#include <algorithm>
#include <array>

#include "console/cp437.hpp"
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

// The values index ExtendedCodes::byModifier, so their order must stay that of the columns there.
enum class Modifier : std::uint8_t { Plain, Shift, Ctrl, Alt };

// The PC gives a key one code per modifier, Alt taking precedence over Ctrl
// and Ctrl over Shift.
struct ExtendedCodes {
  KeyPosition position;
  std::array<std::uint8_t, 4> byModifier;  // Plain, Shift, Ctrl, Alt; 0 for none
};

// F1 has no row because actionForKeyDown answers it before any lookup. Ctrl+F5 reads the third
// column of its row and gives 98.
constexpr std::array<ExtendedCodes, 11> kFunctionKeys = {{
    {functionKey(2), {60, 85, 95, 105}},
    {functionKey(3), {61, 86, 96, 106}},
    {functionKey(4), {62, 87, 97, 107}},
    {functionKey(5), {63, 88, 98, 108}},
    {functionKey(6), {64, 89, 99, 109}},
    {functionKey(7), {65, 90, 100, 110}},
    {functionKey(8), {66, 91, 101, 111}},
    {functionKey(9), {67, 92, 102, 112}},
    {functionKey(10), {68, 93, 103, 113}},
    {functionKey(11), {133, 135, 137, 139}},
    {functionKey(12), {134, 136, 138, 140}},
}};

// The grey cursor and editing keys. Shift does not change them.
constexpr std::array<ExtendedCodes, 10> kEditingKeys = {{
    {KeyPosition::Home, {pc_key::kHome, pc_key::kHome, 119, 151}},
    {KeyPosition::Up, {pc_key::kUp, pc_key::kUp, 141, 152}},
    {KeyPosition::PageUp, {pc_key::kPageUp, pc_key::kPageUp, 132, 153}},
    {KeyPosition::Left, {pc_key::kLeft, pc_key::kLeft, 115, 155}},
    {KeyPosition::Right, {pc_key::kRight, pc_key::kRight, 116, 157}},
    {KeyPosition::End, {pc_key::kEnd, pc_key::kEnd, 117, 159}},
    {KeyPosition::Down, {pc_key::kDown, pc_key::kDown, 145, 160}},
    {KeyPosition::PageDown, {pc_key::kPageDown, pc_key::kPageDown, 118, 161}},
    {KeyPosition::Insert, {pc_key::kInsert, pc_key::kInsert, 146, 162}},
    {KeyPosition::Delete, {pc_key::kDelete, pc_key::kDelete, 147, 163}},
}};

// Keypad keys are the editing keys while Num Lock is off (or Shift lifts it);
// with Num Lock on they type digits, which arrive as text.
struct KeypadKey {
  KeyPosition keypad;
  KeyPosition editing;
};
// Keypad 5 has no row, as it has no editing key to stand for; with Num Lock off it ends as no
// action.
constexpr std::array<KeypadKey, 10> kKeypadEditing = {{
    {keypadDigitKey(7), KeyPosition::Home},
    {keypadDigitKey(8), KeyPosition::Up},
    {keypadDigitKey(9), KeyPosition::PageUp},
    {keypadDigitKey(4), KeyPosition::Left},
    {keypadDigitKey(6), KeyPosition::Right},
    {keypadDigitKey(1), KeyPosition::End},
    {keypadDigitKey(2), KeyPosition::Down},
    {keypadDigitKey(3), KeyPosition::PageDown},
    {keypadDigitKey(0), KeyPosition::Insert},
    {KeyPosition::KeypadPeriod, KeyPosition::Delete},
}};

// Alt+letter and Alt+digit give the scan code of the key, by its place.
struct AltCode {
  KeyPosition position;
  std::uint8_t code;
};
// Matched by position, so Alt+letter keeps its code on every layout, whereas Ctrl+letter follows
// the layout.
constexpr std::array<AltCode, 38> kAltCharacterKeys = {{
    {letterKey('q'), 16},      {letterKey('w'), 17},       {letterKey('e'), 18}, {letterKey('r'), 19},
    {letterKey('t'), 20},      {letterKey('y'), 21},       {letterKey('u'), 22}, {letterKey('i'), 23},
    {letterKey('o'), 24},      {letterKey('p'), 25},       {letterKey('a'), 30}, {letterKey('s'), 31},
    {letterKey('d'), 32},      {letterKey('f'), 33},       {letterKey('g'), 34}, {letterKey('h'), 35},
    {letterKey('j'), 36},      {letterKey('k'), 37},       {letterKey('l'), 38}, {letterKey('z'), 44},
    {letterKey('x'), 45},      {letterKey('c'), 46},       {letterKey('v'), 47}, {letterKey('b'), 48},
    {letterKey('n'), 49},      {letterKey('m'), 50},       {digitKey(1), 120},   {digitKey(2), 121},
    {digitKey(3), 122},        {digitKey(4), 123},         {digitKey(5), 124},   {digitKey(6), 125},
    {digitKey(7), 126},        {digitKey(8), 127},         {digitKey(9), 128},   {digitKey(0), 129},
    {KeyPosition::Minus, 130}, {KeyPosition::Equals, 131},
}};

KeyAction key(int code) {
  return KeyAction{KeyAction::Kind::Input, {InputKind::Key, characterKeyText(code)}};
}

// A 0 from a table becomes the empty action, so a missing combination never queues a key.
KeyAction extendedKey(std::uint8_t code) {
  if (code == 0) return KeyAction{};
  return KeyAction{KeyAction::Kind::Input, {InputKind::Key, extendedKeyText(code)}};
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
Modifier modifierOf(const KeyDown& press) {
  if (holds(press, kAlt)) return Modifier::Alt;
  if (holds(press, kCtrl)) return Modifier::Ctrl;
  if (holds(press, kShift)) return Modifier::Shift;
  return Modifier::Plain;
}

// A template because the two tables differ in length. The result points into the table passed in,
// which must outlive it; both tables here are constants that last as long as the program.
template <typename Table>
const ExtendedCodes* findCodes(const Table& table, KeyPosition position) {
  const auto found =
      std::find_if(table.begin(), table.end(), [position](const ExtendedCodes& e) { return e.position == position; });
  return found == table.end() ? nullptr : &*found;
}

// Unknown means "not acting as an editing key", and the caller then looks up the press's own
// position. With Num Lock off, Ctrl+keypad 7 becomes Home and so gives 119; with Num Lock on it
// finds no row.
KeyPosition keypadAsEditing(const KeyDown& press) {
  const bool numLockActs = holds(press, kNumLock) && !holds(press, kShift);
  if (numLockActs) return KeyPosition::Unknown;
  for (const KeypadKey& k : kKeypadEditing) {
    if (k.keypad == press.position) return k.editing;
  }
  return KeyPosition::Unknown;
}

// The two empty results differ: nullopt says the key is not one of these and the search goes on,
// while an empty KeyAction is final and the press does nothing.
std::optional<KeyAction> controlKeyAction(const KeyDown& press, Modifier modifier) {
  switch (press.position) {
    case KeyPosition::Enter:
    case KeyPosition::KeypadEnter:
      if (modifier == Modifier::Alt) {
        // Repeats are swallowed, or holding the keys down would flip the display back and forth.
        return press.repeat ? KeyAction{} : KeyAction{KeyAction::Kind::ToggleFullScreen, {}};
      }
      return key(modifier == Modifier::Ctrl ? pc_key::kCtrlEnter : pc_key::kEnter);
    case KeyPosition::Backspace:
      if (modifier == Modifier::Alt) return extendedKey(pc_key::kAltBackspace);
      return key(modifier == Modifier::Ctrl ? pc_key::kCtrlBackspace : pc_key::kBackspace);
    case KeyPosition::Escape:
      return modifier == Modifier::Alt || modifier == Modifier::Ctrl ? KeyAction{} : key(pc_key::kEsc);
    case KeyPosition::Tab:
      if (modifier == Modifier::Plain) return key(pc_key::kTab);
      // Plain has already returned, so the last alternative can only be Alt.
      return extendedKey(modifier == Modifier::Shift  ? pc_key::kShiftTab
                         : modifier == Modifier::Ctrl ? pc_key::kCtrlTab
                                                      : pc_key::kAltTab);
    case KeyPosition::Pause:
      return modifier == Modifier::Ctrl ? event(InputKind::Break) : KeyAction{};
    default:
      return std::nullopt;
  }
}

// Keys that type characters: only Ctrl and the left Alt make them PC keys of
// their own. The right Alt is AltGr on most layouts, where it types characters.
KeyAction characterKeyAction(const KeyDown& press) {
  const bool ctrl = holds(press, kCtrl);
  // Tested before the left Alt and the letters, so that Ctrl+Alt+C is neither an Alt code nor a
  // break.
  if (ctrl && holds(press, kAlt)) return KeyAction{};
  if (holds(press, kLeftAlt)) {
    for (const AltCode& a : kAltCharacterKeys) {
      if (a.position == press.position) return extendedKey(a.code);
    }
    return KeyAction{};
  }
  // Ctrl+letter goes by the layout's letter, as the PC's keyboard driver does.
  const char32_t letter = press.layoutCharacter;
  // Letters map to 1 to 26: "a" gives 1 and "z" gives 26. "c" would be 3 but leaves as the break
  // request instead, so it never reaches the key queue.
  if (ctrl && letter >= U'a' && letter <= U'z') {
    if (letter == U'c') return event(InputKind::Break);
    return key(static_cast<int>(letter - U'a') + 1);
  }
  return KeyAction{};
}

// Tells a right Alt that changed nothing from one that acted as AltGr. If the key's own letter is
// "q", the texts "q" and "Q" only repeat it, while "@" is a character of its own. Text of several
// bytes, such as "€", never counts as a repeat.
bool onlyRepeatsTheKey(std::string_view utf8, char32_t layoutCharacter) {
  if (utf8.size() != 1 || layoutCharacter == 0 || layoutCharacter >= 128) return false;
  const char c = utf8[0];
  const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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
  // Used for both tables. Either Alt selects the last column here, unlike for the character keys.
  const auto index = static_cast<std::size_t>(modifierOf(press));
  if (const ExtendedCodes* f = findCodes(kFunctionKeys, press.position)) return extendedKey(f->byModifier[index]);
  const KeyPosition editing = keypadAsEditing(press);
  // Grey keys arrive with `editing` Unknown and are found by their own position; keypad keys are
  // found through the editing key they stand for.
  if (const ExtendedCodes* e = findCodes(kEditingKeys, editing != KeyPosition::Unknown ? editing : press.position)) {
    return extendedKey(e->byModifier[index]);
  }
  if (auto control = controlKeyAction(press, modifierOf(press))) return *control;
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
