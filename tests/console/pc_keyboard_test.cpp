// Every key of the PC keyboard's table, with every modifier, through each
// front end's own mapping: the terminal's bytes, the window's key events and
// the page's. Each gives the table's code, or keeps the key for itself (the
// desktop's shortcuts, the browser's), but never another code.
#include "console/pc_keyboard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/key_mapping.hpp"
#include "console/pc_keys.hpp"
#include "console/terminal/key_decoder.hpp"
#include "console/web/page_keys.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;

struct Held {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

std::string describe(PcKey key, Held held) {
  std::string text;
  if (held.shift) text += "Shift+";
  if (held.ctrl) text += "Ctrl+";
  if (held.alt) text += "Alt+";
  return text + "key " + std::to_string(static_cast<int>(key));
}

// What a press gave the drill, as one comparable text: the key text, "F1",
// "break", or "" for nothing.
std::string outcome(const InputEvent& event) {
  switch (event.kind) {
    case InputKind::Key:
      return event.text;
    case InputKind::F1Press:
      return "F1";
    case InputKind::Break:
      return "break";
    default:
      return "?";
  }
}

bool isTypingKey(PcKey key) {
  return key >= PcKey::A;
}

// The character a US layout types on a key, with Shift where it is a letter.
std::optional<char> usCharacter(PcKey key, bool shift) {
  const int at = static_cast<int>(key);
  if (key >= PcKey::A && key <= PcKey::Z)
    return static_cast<char>((shift ? 'A' : 'a') + at - static_cast<int>(PcKey::A));
  if (shift) return std::nullopt;  // the top row's shifted characters are the layout's
  if (key >= PcKey::Digit1 && key < PcKey::Digit0) return static_cast<char>('1' + at - static_cast<int>(PcKey::Digit1));
  if (key == PcKey::Digit0) return '0';
  if (key == PcKey::Minus) return '-';
  if (key == PcKey::Equals) return '=';
  return std::nullopt;
}

// What the drill should get: F1 is always the trap's press and Ctrl+C the
// break; otherwise the table's code, the layout's character for Typed.
std::optional<std::string> expected(PcKey key, Held held) {
  if (key == PcKey::F1) return "F1";
  if (key == pcLetterKey('c') && held.ctrl && !held.alt) return "break";
  const PcCode code = pcCode(key, pcModifierOf(held.shift, held.ctrl, held.alt));
  if (code.kind == PcCode::Kind::Typed) {
    const std::optional<char> c = usCharacter(key, held.shift);
    if (!c) return std::nullopt;
    return std::string(1, *c);
  }
  return pcKeyText(code);
}

// ------------------------------------------------------------ the terminal

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
int xtermModifier(Held held) {
  return 1 + (held.shift ? 1 : 0) + (held.alt ? 2 : 0) + (held.ctrl ? 4 : 0);
}

bool anyHeld(Held held) {
  return held.shift || held.ctrl || held.alt;
}

std::string csi(int number, char final, Held held) {
  std::string bytes = "\x1b[";
  if (number != 0 || anyHeld(held)) bytes += std::to_string(number == 0 ? 1 : number);
  if (anyHeld(held)) bytes += ";" + std::to_string(xtermModifier(held));
  return bytes + final;
}

// The keys with a place of their own: where they sit, and the number and
// final byte of the sequence xterm sends for them ("\E[" number final, the
// number 0 where the plain form has none).
struct NamedKey {
  PcKey key;
  KeyPosition position;
  int csiNumber;
  char csiFinal;
};
constexpr NamedKey kNamedKeys[] = {
    {PcKey::Up, KeyPosition::Up, 0, 'A'},         {PcKey::Down, KeyPosition::Down, 0, 'B'},
    {PcKey::Right, KeyPosition::Right, 0, 'C'},   {PcKey::Left, KeyPosition::Left, 0, 'D'},
    {PcKey::Home, KeyPosition::Home, 0, 'H'},     {PcKey::End, KeyPosition::End, 0, 'F'},
    {PcKey::Insert, KeyPosition::Insert, 2, '~'}, {PcKey::Delete, KeyPosition::Delete, 3, '~'},
    {PcKey::PageUp, KeyPosition::PageUp, 5, '~'}, {PcKey::PageDown, KeyPosition::PageDown, 6, '~'},
    {PcKey::Enter, KeyPosition::Enter, 0, 0},     {PcKey::Backspace, KeyPosition::Backspace, 0, 0},
    {PcKey::Escape, KeyPosition::Escape, 0, 0},   {PcKey::Tab, KeyPosition::Tab, 0, 0},
    {PcKey::Minus, KeyPosition::Minus, 0, 0},     {PcKey::Equals, KeyPosition::Equals, 0, 0},
};

const NamedKey* namedKey(PcKey key) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.key == key) return &named;
  }
  return nullptr;
}

// The byte a key types, and Esc before it for Alt; a terminal sends no byte
// of its own for Ctrl or Shift with Enter, Backspace, Esc or Tab (but Shift+Tab).
std::optional<std::string> typedKeyBytes(PcKey key, Held held) {
  const bool onlyAlt = held.alt && !held.ctrl && !held.shift;
  const std::string prefix = onlyAlt ? "\x1b" : "";
  if (key == PcKey::Tab && held.shift && !held.ctrl && !held.alt) return "\x1b[Z";
  static constexpr std::pair<PcKey, const char*> kControlBytes[] = {
      {PcKey::Enter, "\r"}, {PcKey::Backspace, "\x7f"}, {PcKey::Escape, "\x1b"}, {PcKey::Tab, "\t"}};
  for (const auto& [control, bytes] : kControlBytes) {
    if (control != key) continue;
    if (anyHeld(held) && !onlyAlt) return std::nullopt;
    return prefix + bytes;
  }
  if (held.ctrl && held.alt) return std::nullopt;
  if (held.ctrl) {
    if (key < PcKey::A || key > PcKey::Z || held.shift) return std::nullopt;
    const int letter = static_cast<int>(key) - static_cast<int>(PcKey::A);
    if (letter == 'z' - 'a') return std::nullopt;  // the suspend, not a key
    return std::string(1, static_cast<char>(letter + 1));
  }
  const std::optional<char> c = usCharacter(key, held.shift);
  if (!c) return std::nullopt;
  return prefix + *c;
}

// What xterm sends for a press, where it sends something of its own.
std::optional<std::string> xtermBytes(PcKey key, Held held) {
  if (key >= PcKey::F1 && key <= PcKey::F12) {
    const int number = static_cast<int>(key) - static_cast<int>(PcKey::F1) + 1;
    if (number <= 4) {
      const char final = static_cast<char>('P' + number - 1);
      return anyHeld(held) ? csi(1, final, held) : std::string("\x1bO") + final;
    }
    static constexpr int kTildeNumbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
    return csi(kTildeNumbers[number - 5], '~', held);
  }
  const NamedKey* named = namedKey(key);
  if (named != nullptr && named->csiFinal != 0) return csi(named->csiNumber, named->csiFinal, held);
  return typedKeyBytes(key, held);
}

std::optional<std::string> throughTerminal(PcKey key, Held held) {
  const std::optional<std::string> bytes = xtermBytes(key, held);
  if (!bytes) return std::nullopt;
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  feedKeyBytes(decoder, *bytes, 0ms, events);
  expireKeyBytes(decoder, kEscapeWait, events);
  if (events.size() != 1) return "";
  switch (events[0].kind) {
    case KeyEventKind::Key:
      return events[0].text;
    case KeyEventKind::F1Press:
      return "F1";
    case KeyEventKind::Break:
      return "break";
    case KeyEventKind::Suspend:
      return "suspend";
  }
  return "?";
}

// ------------------------------------------------------------ the window and the page

KeyPosition positionOf(PcKey key) {
  const int at = static_cast<int>(key);
  if (key <= PcKey::F12) return functionKey(at - static_cast<int>(PcKey::F1) + 1);
  if (key >= PcKey::A && key <= PcKey::Z) return letterKey(static_cast<char>('a' + at - static_cast<int>(PcKey::A)));
  if (key >= PcKey::Digit1 && key <= PcKey::Digit0) return digitKey((at - static_cast<int>(PcKey::Digit1) + 1) % 10);
  const NamedKey* named = namedKey(key);
  return named != nullptr ? named->position : KeyPosition::Unknown;
}

std::uint16_t modifierBits(Held held) {
  return static_cast<std::uint16_t>((held.shift ? key_modifier::kLeftShift : 0) |
                                    (held.ctrl ? key_modifier::kLeftCtrl : 0) |
                                    (held.alt ? key_modifier::kLeftAlt : 0));
}

// A key press, then the text the desktop reports for it, as SDL gives both.
std::string throughWindow(PcKey key, Held held) {
  const std::optional<char> lower = usCharacter(key, false);
  const KeyDown press{positionOf(key), lower ? static_cast<char32_t>(*lower) : 0, modifierBits(held), false};
  const KeyAction action = actionForKeyDown(press);
  if (action.kind == KeyAction::Kind::Input) return outcome(action.event);
  if (action.kind != KeyAction::Kind::None) return "";
  const std::optional<char> typed = usCharacter(key, held.shift);
  if (!typed) return "";
  return keysForText(std::string(1, *typed), press);
}

std::string throughPage(PcKey key, Held held) {
  const std::optional<char> typed = usCharacter(key, held.shift);
  const PageKeyDown down{positionOf(key), typed ? static_cast<char32_t>(*typed) : 0, modifierBits(held), false};
  const std::optional<InputEvent> event = pageKeyEvent(down);
  return event ? outcome(*event) : "";
}

// ------------------------------------------------------------ the walk

std::vector<Held> modifierSets(PcKey key) {
  std::vector<Held> sets = {{}, {true, false, false}, {false, true, false}, {false, false, true}};
  // Typing keys with two modifiers are the layout's (Ctrl+Alt is AltGr on
  // some desktops); the named keys show the order of the modifiers.
  if (!isTypingKey(key) && key != PcKey::Enter && key != PcKey::Backspace && key != PcKey::Escape &&
      key != PcKey::Tab) {
    sets.insert(sets.end(), {{false, true, true}, {true, true, false}, {true, false, true}, {true, true, true}});
  }
  return sets;
}

TEST(PcKeyboard, EveryFrontEndGivesTheTablesCode) {
  for (const PcKeyCodes& entry : pcKeyboard()) {
    for (const Held held : modifierSets(entry.key)) {
      const std::optional<std::string> want = expected(entry.key, held);
      if (!want) continue;
      const std::string what = describe(entry.key, held);
      if (const std::optional<std::string> terminal = throughTerminal(entry.key, held)) {
        EXPECT_EQ(*terminal, *want) << "terminal, " << what;
      }
      const std::string window = throughWindow(entry.key, held);
      if (!window.empty()) {
        EXPECT_EQ(window, *want) << "window, " << what;
      }
      const std::string page = throughPage(entry.key, held);
      if (!page.empty()) {
        EXPECT_EQ(page, *want) << "page, " << what;
      }
    }
  }
}

// Keeping a key is for the keys a desktop or a terminal has no form of: the
// function and editing keys with any modifiers, and Alt with a letter or a
// digit, reach the drill from the terminal and the window alike.
TEST(PcKeyboard, TheNamedKeysAlwaysArrive) {
  for (const PcKeyCodes& entry : pcKeyboard()) {
    if (entry.key > PcKey::Delete) continue;
    for (const Held held : modifierSets(entry.key)) {
      const std::string what = describe(entry.key, held);
      EXPECT_EQ(throughTerminal(entry.key, held), expected(entry.key, held)) << "terminal, " << what;
      EXPECT_EQ(throughWindow(entry.key, held), expected(entry.key, held)) << "window, " << what;
    }
  }
  for (const char c : std::string("qaz1=")) {
    const PcKey key = *pcKeyOfCharacter(c);
    const Held alt{false, false, true};
    EXPECT_EQ(throughTerminal(key, alt), expected(key, alt)) << "terminal, Alt+" << c;
    EXPECT_EQ(throughWindow(key, alt), expected(key, alt)) << "window, Alt+" << c;
  }
}

// The codes the front ends used to disagree on, as the PC gives them.
TEST(PcKeyboard, CodesAsThePcGivesThem) {
  struct Case {
    const char* what;
    PcKey key;
    Held held;
    std::string text;
  };
  const Case cases[] = {
      {"Ctrl+Home", PcKey::Home, {false, true, false}, extendedKeyText(119)},
      {"Ctrl+Alt+F2 is Alt+F2", pcFunctionKey(2), {false, true, true}, extendedKeyText(105)},
      {"Shift+Ctrl+F3 is Ctrl+F3", pcFunctionKey(3), {true, true, false}, extendedKeyText(96)},
      {"Alt+F12", pcFunctionKey(12), {false, false, true}, extendedKeyText(140)},
      {"Shift+Tab", PcKey::Tab, {true, false, false}, extendedKeyText(15)},
      {"Alt+Backspace", PcKey::Backspace, {false, false, true}, extendedKeyText(14)},
      {"Ctrl+Enter", PcKey::Enter, {false, true, false}, characterKeyText(10)},
      {"Alt+M", pcLetterKey('m'), {false, false, true}, extendedKeyText(50)},
      {"Alt+-", PcKey::Minus, {false, false, true}, extendedKeyText(130)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pcKeyText(pcCode(c.key, pcModifierOf(c.held.shift, c.held.ctrl, c.held.alt))), c.text) << c.what;
}

}  // namespace
}  // namespace tallywick
