/*
 * Builds, at compile time, one row of codes for each key: alone, with Shift, with Ctrl and with
 * Alt. Small builder functions fill the rows of keys that follow a pattern, and the few irregular
 * keys are written out. Lookups index the table directly by key and then by modifier, so the rows
 * must stand in the enumeration's order, which a compile-time check enforces. A code found this
 * way can then be turned into the key text that the drill compares, and a typed character can be
 * traced back to its key.
 */
#include "console/pc_keyboard.hpp"

#include "console/ascii.hpp"
#include "console/pc_keys.hpp"

namespace tallywick {

namespace {

// Both of these hold code 0 and give an empty key text, so a caller has to look at the kind to
// tell "no code at all" from "use the layout's character".
constexpr PcCode kNone{};
constexpr PcCode kTyped{PcCode::Kind::Typed, 0};
// The cast keeps only the low byte, so a code must lie in 0 to 255.
constexpr PcCode character(int code) {
  return PcCode{PcCode::Kind::Character, static_cast<std::uint8_t>(code)};
}
constexpr PcCode extended(int code) {
  return PcCode{PcCode::Kind::Extended, static_cast<std::uint8_t>(code)};
}

// A function key: F1 to F10 run in blocks of ten per modifier, F11 and F12
// came later and have codes of their own.
constexpr PcKeyCodes functionKey(int number) {
  // F3 has offset 2 and gives 61 alone, 86 with Shift, 96 with Ctrl and 106 with Alt.
  if (number <= 10) {
    const int offset = number - 1;
    return {pcFunctionKey(number),
            {extended(pc_key::kF1 + offset), extended(84 + offset), extended(94 + offset), extended(104 + offset)}};
  }
  // Here the blocks are two codes long: F12 has offset 1 and gives 134, 136, 138 and 140.
  const int offset = number - 11;
  return {pcFunctionKey(number),
          {extended(133 + offset), extended(135 + offset), extended(137 + offset), extended(139 + offset)}};
}

// The grey cursor and editing keys: Shift does not change them.
constexpr PcKeyCodes editingKey(PcKey key, int plain, int ctrl, int alt) {
  return {key, {extended(plain), extended(plain), extended(ctrl), extended(alt)}};
}

// Letters and the top row type what the layout puts on them; with Alt they
// give the key's scan code, which follows the US layout's rows.
constexpr PcKeyCodes letterKey(char lowercase, int scanCode) {
  return {pcLetterKey(lowercase), {kTyped, kTyped, character(lowercase - 'a' + 1), extended(scanCode)}};
}
constexpr PcKeyCodes topRowKey(PcKey key, int altCode) {
  return {key, {kTyped, kTyped, kNone, extended(altCode)}};
}

// A new key needs its row at the same position as its enumerator. A row left out leaves a
// zero-filled one at the end, whose key reads as F1, so the order check fails for that too.
constexpr std::array<PcKeyCodes, kPcKeyCount> kPcKeyboard = {{
    functionKey(1),
    functionKey(2),
    functionKey(3),
    functionKey(4),
    functionKey(5),
    functionKey(6),
    functionKey(7),
    functionKey(8),
    functionKey(9),
    functionKey(10),
    functionKey(11),
    functionKey(12),
    editingKey(PcKey::Home, pc_key::kHome, 119, 151),
    editingKey(PcKey::Up, pc_key::kUp, 141, 152),
    editingKey(PcKey::PageUp, pc_key::kPageUp, 132, 153),
    editingKey(PcKey::Left, pc_key::kLeft, 115, 155),
    editingKey(PcKey::Right, pc_key::kRight, 116, 157),
    editingKey(PcKey::End, pc_key::kEnd, 117, 159),
    editingKey(PcKey::Down, pc_key::kDown, 145, 160),
    editingKey(PcKey::PageDown, pc_key::kPageDown, 118, 161),
    editingKey(PcKey::Insert, pc_key::kInsert, 146, 162),
    editingKey(PcKey::Delete, pc_key::kDelete, 147, 163),
    {PcKey::Enter, {character(pc_key::kEnter), character(pc_key::kEnter), character(10), extended(28)}},
    {PcKey::Backspace, {character(pc_key::kBackspace), character(pc_key::kBackspace), character(127), extended(14)}},
    {PcKey::Escape, {character(pc_key::kEsc), character(pc_key::kEsc), character(pc_key::kEsc), extended(1)}},
    {PcKey::Tab, {character(pc_key::kTab), extended(15), extended(148), extended(165)}},
    letterKey('a', 30),
    letterKey('b', 48),
    letterKey('c', 46),
    letterKey('d', 32),
    letterKey('e', 18),
    letterKey('f', 33),
    letterKey('g', 34),
    letterKey('h', 35),
    letterKey('i', 23),
    letterKey('j', 36),
    letterKey('k', 37),
    letterKey('l', 38),
    letterKey('m', 50),
    letterKey('n', 49),
    letterKey('o', 24),
    letterKey('p', 25),
    letterKey('q', 16),
    letterKey('r', 19),
    letterKey('s', 31),
    letterKey('t', 20),
    letterKey('u', 22),
    letterKey('v', 47),
    letterKey('w', 17),
    letterKey('x', 45),
    letterKey('y', 21),
    letterKey('z', 44),
    topRowKey(pcDigitKey(1), 120),
    topRowKey(pcDigitKey(2), 121),
    topRowKey(pcDigitKey(3), 122),
    topRowKey(pcDigitKey(4), 123),
    topRowKey(pcDigitKey(5), 124),
    topRowKey(pcDigitKey(6), 125),
    topRowKey(pcDigitKey(7), 126),
    topRowKey(pcDigitKey(8), 127),
    topRowKey(pcDigitKey(9), 128),
    topRowKey(pcDigitKey(0), 129),
    topRowKey(PcKey::Minus, 130),
    topRowKey(PcKey::Equals, 131),
}};

constexpr bool inPcKeyOrder() {
  for (int i = 0; i < kPcKeyCount; ++i) {
    if (static_cast<int>(kPcKeyboard[static_cast<std::size_t>(i)].key) != i) return false;
  }
  return true;
}
// Looked up by index: every key in its place.
static_assert(inPcKeyOrder());

}  // namespace

std::span<const PcKeyCodes> pcKeyboard() {
  return kPcKeyboard;
}

PcCode pcCode(PcKey key, PcModifier modifier) {
  // Neither index is checked, so both arguments must be real enumerators. Tab with Shift, for
  // example, takes the second entry of Tab's row, extended code 15.
  return kPcKeyboard[static_cast<std::size_t>(key)].byModifier[static_cast<std::size_t>(modifier)];
}

std::string pcKeyText(PcCode code) {
  switch (code.kind) {
    case PcCode::Kind::Character:
      return characterKeyText(code.code);
    case PcCode::Kind::Extended:
      // Alt+A, extended code 30, becomes two characters, 0 and 30; the length matters, since the
      // text starts with a zero character.
      return extendedKeyText(code.code);
    case PcCode::Kind::None:
    case PcCode::Kind::Typed:
      break;
  }
  return {};
}

// Shifted symbols such as "!" or "_" name no key here, although they share one with a digit or
// "-".
std::optional<PcKey> pcKeyOfCharacter(char c) {
  const char lower = asciiLowercase(c);
  if (lower >= 'a' && lower <= 'z') return pcLetterKey(lower);
  if (c >= '0' && c <= '9') return pcDigitKey(c - '0');
  if (c == '-') return PcKey::Minus;
  if (c == '=') return PcKey::Equals;
  return std::nullopt;
}

}  // namespace tallywick
