/*
 * Checks how SDL key presses and typed text become the input a PC program expects. A press goes
 * through actionForKeyDown, which either gives a code at once or gives nothing and leaves the
 * character to the text that follows. That text goes through keysForText together with the press
 * that typed it, which drops characters the press has already answered or should not give. The
 * tables therefore come in pairs: a press that waits for its text in one test has its text
 * accepted in the last.
 */
#include "console/window/key_mapping.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tallywick {
namespace {

// An extended code is two characters, a zero and then the code. The braces build the string from a
// list, so the leading zero is kept and does not end it. Codes above 127, such as 133 for F11, are
// stored as the char with the same bits.
std::string extended(int code) {
  return std::string{'\0', static_cast<char>(code)};
}
// One character by its code, which may lie in the high half of code page 437, such as 130.
std::string character(int code) {
  return std::string(1, static_cast<char>(code));
}

// What a press should give: nothing, a PC key text, an F1 press, a break, or
// the full-screen switch.
struct Expected {
  // The defaults describe a press that gives nothing. The input kind and the text count only when
  // the kind is Input.
  KeyAction::Kind kind = KeyAction::Kind::None;
  InputKind input = InputKind::Key;
  std::string text;
};
const Expected kNothing{};
Expected keyText(std::string text) {
  return {KeyAction::Kind::Input, InputKind::Key, std::move(text)};
}
// The empty text is checked too: F1 and break must arrive without any characters.
const Expected kF1{KeyAction::Kind::Input, InputKind::F1Press, {}};
const Expected kBreak{KeyAction::Kind::Input, InputKind::Break, {}};
const Expected kFullScreen{KeyAction::Kind::ToggleFullScreen, InputKind::Key, {}};

struct PressCase {
  const char* what;
  KeyDown press;
  Expected expected;
};

// The US layout's meaning of a key, as SDL reports it there.
SDL_Keycode usKey(SDL_Scancode scancode) {
  // SDL numbers the letters in alphabetical order both as scancodes and as keycodes, so an offset
  // is enough. The digits 1 to 9 work the same way, but 0 comes after 9 among the scancodes and
  // before 1 among the keycodes, so it needs its own case below.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return SDLK_a + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return SDLK_1 + (scancode - SDL_SCANCODE_1);
  switch (scancode) {
    case SDL_SCANCODE_0:
      return SDLK_0;
    case SDL_SCANCODE_SPACE:
      return SDLK_SPACE;
    case SDL_SCANCODE_SLASH:
      return SDLK_SLASH;
    case SDL_SCANCODE_EQUALS:
      return SDLK_EQUALS;
    case SDL_SCANCODE_RETURN:
      return SDLK_RETURN;
    case SDL_SCANCODE_BACKSPACE:
      return SDLK_BACKSPACE;
    case SDL_SCANCODE_ESCAPE:
      return SDLK_ESCAPE;
    case SDL_SCANCODE_TAB:
      return SDLK_TAB;
    default:
      // Keys without a character, such as F2 or Up, have keycodes made from the scancode itself.
      return SDL_SCANCODE_TO_KEYCODE(scancode);
  }
}

// A press on a US keyboard, where the key's meaning follows from its place. Use downAs when the
// two must differ.
KeyDown down(SDL_Scancode scancode, std::uint16_t modifiers = KMOD_NONE, bool repeat = false) {
  return KeyDown{usKey(scancode), scancode, modifiers, repeat};
}
// A key whose layout meaning differs from its place (e.g. AZERTY's A where US has Q).
KeyDown downAs(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t modifiers) {
  return KeyDown{key, scancode, modifiers, false};
}

// Compares the event only when an Input was both expected and given, since for the other kinds it
// carries no meaning. A differing kind has already been recorded as a failure by then.
void expectAction(const PressCase& c) {
  const KeyAction action = actionForKeyDown(c.press);
  EXPECT_EQ(action.kind, c.expected.kind) << c.what;
  if (action.kind != KeyAction::Kind::Input || c.expected.kind != KeyAction::Kind::Input) return;
  EXPECT_EQ(action.event.kind, c.expected.input) << c.what;
  EXPECT_EQ(action.event.text, c.expected.text) << c.what;
}

TEST(KeyMapping, ControlKeysGiveThePcsCodesAtOnce) {
  // Ctrl with a letter gives its place in the alphabet, so A is 1, H is 8 and Z is 26, with or
  // without Shift. The letter is the one the layout types: the AZERTY case has the scancode of Q
  // but still gives 1. Plain letters, digits and Space must give nothing here, or they would be
  // entered a second time when their text arrives.
  const PressCase cases[] = {
      {"Enter", down(SDL_SCANCODE_RETURN), keyText(character(13))},
      {"keypad Enter", down(SDL_SCANCODE_KP_ENTER, KMOD_NUM), keyText(character(13))},
      {"Ctrl+Enter", down(SDL_SCANCODE_RETURN, KMOD_LCTRL), keyText(character(10))},
      {"Backspace", down(SDL_SCANCODE_BACKSPACE), keyText(character(8))},
      {"Backspace held", down(SDL_SCANCODE_BACKSPACE, KMOD_NONE, true), keyText(character(8))},
      {"Ctrl+Backspace", down(SDL_SCANCODE_BACKSPACE, KMOD_RCTRL), keyText(character(127))},
      {"Alt+Backspace", down(SDL_SCANCODE_BACKSPACE, KMOD_LALT), keyText(extended(14))},
      {"Esc", down(SDL_SCANCODE_ESCAPE), keyText(character(27))},
      {"Shift+Esc", down(SDL_SCANCODE_ESCAPE, KMOD_LSHIFT), keyText(character(27))},
      {"Ctrl+Esc belongs to the desktop", down(SDL_SCANCODE_ESCAPE, KMOD_LCTRL), kNothing},
      {"Tab", down(SDL_SCANCODE_TAB), keyText(character(9))},
      {"Shift+Tab", down(SDL_SCANCODE_TAB, KMOD_LSHIFT), keyText(extended(15))},
      {"Ctrl+A", down(SDL_SCANCODE_A, KMOD_LCTRL), keyText(character(1))},
      {"Ctrl+Shift+Z", down(SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT), keyText(character(26))},
      {"Ctrl+H is 8 as on the PC", down(SDL_SCANCODE_H, KMOD_RCTRL), keyText(character(8))},
      {"Ctrl+the key that types A on AZERTY", downAs(SDLK_a, SDL_SCANCODE_Q, KMOD_LCTRL), keyText(character(1))},
      {"Ctrl+1 gives nothing", down(SDL_SCANCODE_1, KMOD_LCTRL), kNothing},
      {"a plain letter waits for its text", down(SDL_SCANCODE_A), kNothing},
      {"a digit waits for its text", down(SDL_SCANCODE_7, KMOD_LSHIFT), kNothing},
      {"Space waits for its text", down(SDL_SCANCODE_SPACE), kNothing},
  };
  for (const PressCase& c : cases)
    expectAction(c);
}

TEST(KeyMapping, FunctionCursorAndEditingKeysAreExtendedCodes) {
  // Function keys count up within each modifier: plain F2 is 60 and F10 is 68, while Shift starts
  // F2 at 85. Shift leaves the cursor keys' codes alone, but Ctrl and Alt change them. On the
  // keypad Shift undoes Num Lock, so 8 with both is Up again, while with Num Lock alone it waits
  // for its text.
  const PressCase cases[] = {
      {"F2", down(SDL_SCANCODE_F2), keyText(extended(60))},
      {"F10", down(SDL_SCANCODE_F10), keyText(extended(68))},
      {"Shift+F2", down(SDL_SCANCODE_F2, KMOD_LSHIFT), keyText(extended(85))},
      {"Ctrl+F10", down(SDL_SCANCODE_F10, KMOD_LCTRL), keyText(extended(103))},
      {"Alt+F5", down(SDL_SCANCODE_F5, KMOD_LALT), keyText(extended(108))},
      {"F11", down(SDL_SCANCODE_F11), keyText(extended(133))},
      {"F12", down(SDL_SCANCODE_F12), keyText(extended(134))},
      {"Up", down(SDL_SCANCODE_UP), keyText(extended(72))},
      {"Left", down(SDL_SCANCODE_LEFT), keyText(extended(75))},
      {"Right", down(SDL_SCANCODE_RIGHT), keyText(extended(77))},
      {"Down", down(SDL_SCANCODE_DOWN), keyText(extended(80))},
      {"Home", down(SDL_SCANCODE_HOME), keyText(extended(71))},
      {"End", down(SDL_SCANCODE_END), keyText(extended(79))},
      {"PgUp", down(SDL_SCANCODE_PAGEUP), keyText(extended(73))},
      {"PgDn", down(SDL_SCANCODE_PAGEDOWN), keyText(extended(81))},
      {"Ins", down(SDL_SCANCODE_INSERT), keyText(extended(82))},
      {"Del", down(SDL_SCANCODE_DELETE), keyText(extended(83))},
      {"Shift+Left", down(SDL_SCANCODE_LEFT, KMOD_RSHIFT), keyText(extended(75))},
      {"Ctrl+Left", down(SDL_SCANCODE_LEFT, KMOD_LCTRL), keyText(extended(115))},
      {"Ctrl+PgUp", down(SDL_SCANCODE_PAGEUP, KMOD_LCTRL), keyText(extended(132))},
      {"Alt+Down", down(SDL_SCANCODE_DOWN, KMOD_LALT), keyText(extended(160))},
      {"Up held", down(SDL_SCANCODE_UP, KMOD_NONE, true), keyText(extended(72))},
      {"keypad 8 without Num Lock", down(SDL_SCANCODE_KP_8), keyText(extended(72))},
      {"keypad . without Num Lock", down(SDL_SCANCODE_KP_PERIOD), keyText(extended(83))},
      {"keypad 8 with Num Lock and Shift", down(SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT), keyText(extended(72))},
      {"keypad 8 with Num Lock waits for its text", down(SDL_SCANCODE_KP_8, KMOD_NUM), kNothing},
      {"keypad 5 without Num Lock", down(SDL_SCANCODE_KP_5), kNothing},
  };
  for (const PressCase& c : cases)
    expectAction(c);
}

TEST(KeyMapping, EveryF1PressCountsAndBreakAndFullScreenAreNoKeys) {
  // F1 counts under any modifiers and also when held, whereas a held Alt+Enter must not switch
  // again, or the window would flip back and forth. Break goes by the letter the layout gives, so
  // C on another key works; Pause needs Ctrl.
  const PressCase cases[] = {
      {"F1", down(SDL_SCANCODE_F1), kF1},
      {"F1 held", down(SDL_SCANCODE_F1, KMOD_NONE, true), kF1},
      {"Shift+F1", down(SDL_SCANCODE_F1, KMOD_LSHIFT), kF1},
      {"Ctrl+F1", down(SDL_SCANCODE_F1, KMOD_RCTRL), kF1},
      {"Alt+F1", down(SDL_SCANCODE_F1, KMOD_LALT), kF1},
      {"Ctrl+Alt+Shift+F1 held", down(SDL_SCANCODE_F1, KMOD_CTRL | KMOD_ALT | KMOD_SHIFT, true), kF1},
      {"Ctrl+C", down(SDL_SCANCODE_C, KMOD_LCTRL), kBreak},
      {"Ctrl+C where the layout puts C", downAs(SDLK_c, SDL_SCANCODE_I, KMOD_RCTRL), kBreak},
      {"Ctrl+Break", down(SDL_SCANCODE_PAUSE, KMOD_LCTRL), kBreak},
      {"Pause alone", down(SDL_SCANCODE_PAUSE), kNothing},
      {"Alt+Enter", down(SDL_SCANCODE_RETURN, KMOD_LALT), kFullScreen},
      {"Alt+keypad Enter", down(SDL_SCANCODE_KP_ENTER, KMOD_RALT), kFullScreen},
      {"Alt+Enter held switches once", down(SDL_SCANCODE_RETURN, KMOD_LALT, true), kNothing},
  };
  for (const PressCase& c : cases)
    expectAction(c);
}

TEST(KeyMapping, AltCombinationsAreExtendedCodesOrNothingNeverACharacter) {
  // Alt goes by the key's place, unlike Ctrl: the key in Q's place gives 16 even where it types A.
  // Right Alt may be AltGr, which types characters on many layouts, so Q with it waits for its
  // text. Alt+/ has no code here and must not fall back to a slash.
  const PressCase cases[] = {
      {"Alt+Q", down(SDL_SCANCODE_Q, KMOD_LALT), keyText(extended(16))},
      {"Alt+A", down(SDL_SCANCODE_A, KMOD_LALT), keyText(extended(30))},
      {"Alt+M", down(SDL_SCANCODE_M, KMOD_LALT), keyText(extended(50))},
      {"Alt+1", down(SDL_SCANCODE_1, KMOD_LALT), keyText(extended(120))},
      {"Alt+0", down(SDL_SCANCODE_0, KMOD_LALT), keyText(extended(129))},
      {"Alt+=", down(SDL_SCANCODE_EQUALS, KMOD_LALT), keyText(extended(131))},
      {"Alt+the key in Q's place on AZERTY", downAs(SDLK_a, SDL_SCANCODE_Q, KMOD_LALT), keyText(extended(16))},
      {"Alt+/", down(SDL_SCANCODE_SLASH, KMOD_LALT), kNothing},
      {"Ctrl+Alt+A", down(SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LALT), kNothing},
      {"AltGr+Q waits for its text", down(SDL_SCANCODE_Q, KMOD_RALT), kNothing},
      {"Super+A belongs to the desktop", down(SDL_SCANCODE_A, KMOD_LGUI), kNothing},
      {"Super+Up belongs to the desktop", down(SDL_SCANCODE_UP, KMOD_LGUI), kNothing},
  };
  for (const PressCase& c : cases)
    expectAction(c);
}

TEST(KeyMapping, TextBecomesCodePage437CharactersOfThePressThatTypedIt) {
  struct Case {
    const char* what;
    const char* utf8;
    // Empty when no key press stands behind the text, as with an input method; such text has no
    // modifiers to judge it by.
    std::optional<KeyDown> producedBy;
    std::string expected;
  };
  // The two right Alt cases have the same press, so only the text can tell them apart: @ is kept
  // because it differs from the key's own letter, while q is dropped. The 8 of a keypad key
  // without Num Lock is dropped because the press already gave Up. Characters missing from code
  // page 437 and broken UTF-8 vanish, but a digit after a broken sequence survives. Its literal is
  // split in two so that the 5 is not read as part of the hex escape.
  const Case cases[] = {
      {"a digit", "7", down(SDL_SCANCODE_7), "7"},
      {"a slash", "/", down(SDL_SCANCODE_SLASH), "/"},
      {"a space", " ", down(SDL_SCANCODE_SPACE), " "},
      {"a shifted letter", "A", down(SDL_SCANCODE_A, KMOD_LSHIFT), "A"},
      {"a keypad digit with Num Lock", "8", down(SDL_SCANCODE_KP_8, KMOD_NUM), "8"},
      {"text without a press (an input method)", "12", std::nullopt, "12"},
      {"a letter of the high half", "\xC3\xA9", down(SDL_SCANCODE_2), character(130)},
      {"the pound sign", "\xC2\xA3", down(SDL_SCANCODE_3, KMOD_LSHIFT), character(156)},
      {"AltGr+Q is @ on a German layout", "@", down(SDL_SCANCODE_Q, KMOD_RALT), "@"},
      {"right Alt+Q is a stray q on a US layout", "q", down(SDL_SCANCODE_Q, KMOD_RALT), ""},
      {"Alt+A's stray letter", "a", down(SDL_SCANCODE_A, KMOD_LALT), ""},
      {"Ctrl+Alt's stray letter", "a", down(SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LALT), ""},
      {"Super's stray letter", "a", down(SDL_SCANCODE_A, KMOD_LGUI), ""},
      {"text after a key already given", "8", down(SDL_SCANCODE_KP_8), ""},
      {"a character code page 437 lacks", "\xE2\x82\xAC", down(SDL_SCANCODE_E, KMOD_RALT), ""},
      {"the heart's picture is no character", "\xE2\x99\xA5", std::nullopt, ""},
      {"a broken sequence", "\xC3", std::nullopt, ""},
      {"a broken sequence before a digit",
       "\xE2\x82"
       "5",
       std::nullopt, "5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keysForText(c.utf8, c.producedBy), c.expected) << c.what;
}

}  // namespace
}  // namespace tallywick
