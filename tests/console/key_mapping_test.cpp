/*
 * Checks the two steps that turn desktop keys into PC key texts. A press goes to actionForKeyDown,
 * which either settles it or gives nothing; printable characters come later through keysForText,
 * which receives the text along with the press that made it, if there was one. The tables pin the
 * split between the two, since a key answered by both would be entered twice. A failing row prints
 * its label.
 */
#include "console/key_mapping.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tallywick {
namespace {

using namespace key_modifier;

// An extended key is one text of two characters, a NUL and then the code. The braces choose the
// list constructor, so the NUL counts as content and the length is 2; read as a C string the text
// would end at once.
std::string extended(int code) {
  return std::string{'\0', static_cast<char>(code)};
}
std::string character(int code) {
  return std::string(1, static_cast<char>(code));
}

// What a press should give: nothing, a PC key text, an F1 press, a break, or
// the full-screen switch.
struct Expected {
  // The defaults describe a press that gives nothing. The other two fields count only when kind is
  // Input, so the Key in kFullScreen is not compared.
  KeyAction::Kind kind = KeyAction::Kind::None;
  InputKind input = InputKind::Key;
  std::string text;
};
const Expected kNothing{};
Expected keyText(std::string text) {
  return {KeyAction::Kind::Input, InputKind::Key, std::move(text)};
}
const Expected kF1{KeyAction::Kind::Input, InputKind::F1Press, {}};
const Expected kBreak{KeyAction::Kind::Input, InputKind::Break, {}};
const Expected kFullScreen{KeyAction::Kind::ToggleFullScreen, InputKind::Key, {}};

struct PressCase {
  const char* what;
  KeyDown press;
  Expected expected;
};

// The character a US layout puts on a key, as the desktop reports it there.
char32_t usCharacter(KeyPosition position) {
  const int at = static_cast<int>(position);
  // Relies on the enum numbering A as 4 with the letters in order, so position 6 gives 'c'. Below,
  // Digit1 is 30 and Digit0 closes the run; it has its own case because '1' plus its offset would
  // not be '0'.
  if (position >= KeyPosition::A && position <= KeyPosition::Z) return U'a' + static_cast<char32_t>(at - 4);
  if (position >= KeyPosition::Digit1 && position < KeyPosition::Digit0) return U'1' + static_cast<char32_t>(at - 30);
  switch (position) {
    case KeyPosition::Digit0:
      return U'0';
    case KeyPosition::Space:
      return U' ';
    case KeyPosition::Slash:
      return U'/';
    case KeyPosition::Equals:
      return U'=';
    case KeyPosition::Enter:
      return U'\r';
    case KeyPosition::Backspace:
      return U'\b';
    case KeyPosition::Escape:
      return U'\x1b';
    case KeyPosition::Tab:
      return U'\t';
    // Arrows, function keys, Pause and the keypad end up here, keypad Enter included, so the
    // mapping has to know these by position alone.
    default:
      return 0;
  }
}

// The character ignores the modifiers, so Ctrl+Shift+Z reaches the mapping as a lower-case 'z'
// with two modifier bits.
KeyDown down(KeyPosition position, std::uint16_t modifiers = kNone, bool repeat = false) {
  return KeyDown{position, usCharacter(position), modifiers, repeat};
}
// A key whose layout meaning differs from its place (e.g. AZERTY's A where US has Q).
KeyDown downAs(char32_t layoutCharacter, KeyPosition position, std::uint16_t modifiers) {
  return KeyDown{position, layoutCharacter, modifiers, false};
}

void expectAction(const PressCase& c) {
  const KeyAction action = actionForKeyDown(c.press);
  EXPECT_EQ(action.kind, c.expected.kind) << c.what;
  // The event has a meaning only for an Input action. When just one side is Input, the check above
  // has already failed and more comparisons would add noise.
  if (action.kind != KeyAction::Kind::Input || c.expected.kind != KeyAction::Kind::Input) return;
  EXPECT_EQ(action.event.kind, c.expected.input) << c.what;
  EXPECT_EQ(action.event.text, c.expected.text) << c.what;
}

// Ctrl with a letter gives its number in the alphabet, taken from the character and not from the
// place: on AZERTY the key in Q's place types 'a', so the answer is 97 - 96 = 1 and not 17. Plain
// letters, digits and Space give nothing, because their text arrives separately.
TEST(KeyMapping, ControlKeysGivePcCodes) {
  const PressCase cases[] = {
      {"Enter", down(KeyPosition::Enter), keyText(character(13))},
      {"keypad Enter", down(KeyPosition::KeypadEnter, kNumLock), keyText(character(13))},
      {"Ctrl+Enter", down(KeyPosition::Enter, kLeftCtrl), keyText(character(10))},
      {"Backspace", down(KeyPosition::Backspace), keyText(character(8))},
      {"Backspace held", down(KeyPosition::Backspace, kNone, true), keyText(character(8))},
      {"Ctrl+Backspace", down(KeyPosition::Backspace, kRightCtrl), keyText(character(127))},
      {"Alt+Backspace", down(KeyPosition::Backspace, kLeftAlt), keyText(extended(14))},
      {"Esc", down(KeyPosition::Escape), keyText(character(27))},
      {"Shift+Esc", down(KeyPosition::Escape, kLeftShift), keyText(character(27))},
      {"Ctrl+Esc belongs to the desktop", down(KeyPosition::Escape, kLeftCtrl), kNothing},
      {"Tab", down(KeyPosition::Tab), keyText(character(9))},
      {"Shift+Tab", down(KeyPosition::Tab, kLeftShift), keyText(extended(15))},
      {"Ctrl+A", down(letterKey('a'), kLeftCtrl), keyText(character(1))},
      {"Ctrl+Shift+Z", down(letterKey('z'), kLeftCtrl | kLeftShift), keyText(character(26))},
      {"Ctrl+H is 8 as on the PC", down(letterKey('h'), kRightCtrl), keyText(character(8))},
      {"Ctrl+the key that types A on AZERTY", downAs(U'a', letterKey('q'), kLeftCtrl), keyText(character(1))},
      {"Ctrl+1 gives nothing", down(digitKey(1), kLeftCtrl), kNothing},
      {"a plain letter waits for its text", down(letterKey('a')), kNothing},
      {"a digit waits for its text", down(digitKey(7), kLeftShift), kNothing},
      {"Space waits for its text", down(KeyPosition::Space), kNothing},
  };
  for (const PressCase& c : cases)
    expectAction(c);
}

// Function keys come in banks: F2 to F10 count from 58 when plain, 83 with Shift, 93 with Ctrl and
// 103 with Alt, so F2 is 60 and Shift+F2 is 85. F11 and F12 fall outside the plain run, at 133 and
// 134. Num Lock turns keypad 8 from Up (72) into text, and Shift turns it back.
TEST(KeyMapping, EditingKeysAreExtended) {
  const PressCase cases[] = {
      {"F2", down(functionKey(2)), keyText(extended(60))},
      {"F10", down(functionKey(10)), keyText(extended(68))},
      {"Shift+F2", down(functionKey(2), kLeftShift), keyText(extended(85))},
      {"Ctrl+F10", down(functionKey(10), kLeftCtrl), keyText(extended(103))},
      {"Alt+F5", down(functionKey(5), kLeftAlt), keyText(extended(108))},
      {"F11", down(functionKey(11)), keyText(extended(133))},
      {"F12", down(functionKey(12)), keyText(extended(134))},
      {"Up", down(KeyPosition::Up), keyText(extended(72))},
      {"Left", down(KeyPosition::Left), keyText(extended(75))},
      {"Right", down(KeyPosition::Right), keyText(extended(77))},
      {"Down", down(KeyPosition::Down), keyText(extended(80))},
      {"Home", down(KeyPosition::Home), keyText(extended(71))},
      {"End", down(KeyPosition::End), keyText(extended(79))},
      {"PgUp", down(KeyPosition::PageUp), keyText(extended(73))},
      {"PgDn", down(KeyPosition::PageDown), keyText(extended(81))},
      {"Ins", down(KeyPosition::Insert), keyText(extended(82))},
      {"Del", down(KeyPosition::Delete), keyText(extended(83))},
      {"Shift+Left", down(KeyPosition::Left, kRightShift), keyText(extended(75))},
      {"Ctrl+Left", down(KeyPosition::Left, kLeftCtrl), keyText(extended(115))},
      {"Ctrl+PgUp", down(KeyPosition::PageUp, kLeftCtrl), keyText(extended(132))},
      {"Alt+Down", down(KeyPosition::Down, kLeftAlt), keyText(extended(160))},
      {"Up held", down(KeyPosition::Up, kNone, true), keyText(extended(72))},
      {"keypad 8 without Num Lock", down(keypadDigitKey(8)), keyText(extended(72))},
      {"keypad . without Num Lock", down(KeyPosition::KeypadPeriod), keyText(extended(83))},
      {"keypad 8 with Num Lock and Shift", down(keypadDigitKey(8), kNumLock | kLeftShift), keyText(extended(72))},
      {"keypad 8 with Num Lock waits for its text", down(keypadDigitKey(8), kNumLock), kNothing},
      {"keypad 5 without Num Lock", down(keypadDigitKey(5)), kNothing},
  };
  for (const PressCase& c : cases)
    expectAction(c);
}

// F1 ignores Shift, Ctrl and Alt and repeats while held: Shift+F1 is the same press and not code
// 84 of the shifted bank. A held Alt+Enter gives nothing after its first press, since each repeat
// would switch the screen back again.
TEST(KeyMapping, F1BreakAndFullScreen) {
  const PressCase cases[] = {
      {"F1", down(functionKey(1)), kF1},
      {"F1 held", down(functionKey(1), kNone, true), kF1},
      {"Shift+F1", down(functionKey(1), kLeftShift), kF1},
      {"Ctrl+F1", down(functionKey(1), kRightCtrl), kF1},
      {"Alt+F1", down(functionKey(1), kLeftAlt), kF1},
      {"Ctrl+Alt+Shift+F1 held", down(functionKey(1), kCtrl | kAlt | kShift, true), kF1},
      {"Ctrl+C", down(letterKey('c'), kLeftCtrl), kBreak},
      {"Ctrl+C where the layout puts C", downAs(U'c', letterKey('i'), kRightCtrl), kBreak},
      {"Ctrl+Break", down(KeyPosition::Pause, kLeftCtrl), kBreak},
      {"Pause alone", down(KeyPosition::Pause), kNothing},
      {"Alt+Enter", down(KeyPosition::Enter, kLeftAlt), kFullScreen},
      {"Alt+keypad Enter", down(KeyPosition::KeypadEnter, kRightAlt), kFullScreen},
      {"Alt+Enter held switches once", down(KeyPosition::Enter, kLeftAlt, true), kNothing},
  };
  for (const PressCase& c : cases)
    expectAction(c);
}

// Alt goes by the key's place, the opposite of Ctrl: 'a' typed from Q's place gives Q's 16, not
// A's 30. The digit row runs from 120 for 1 to 129 for 0, so zero comes last. Right Alt on a
// letter gives nothing yet, because it may compose a character that only the text can tell.
TEST(KeyMapping, AltIsExtendedOrNothing) {
  const PressCase cases[] = {
      {"Alt+Q", down(letterKey('q'), kLeftAlt), keyText(extended(16))},
      {"Alt+A", down(letterKey('a'), kLeftAlt), keyText(extended(30))},
      {"Alt+M", down(letterKey('m'), kLeftAlt), keyText(extended(50))},
      {"Alt+1", down(digitKey(1), kLeftAlt), keyText(extended(120))},
      {"Alt+0", down(digitKey(0), kLeftAlt), keyText(extended(129))},
      {"Alt+=", down(KeyPosition::Equals, kLeftAlt), keyText(extended(131))},
      {"Alt+the key in Q's place on AZERTY", downAs(U'a', letterKey('q'), kLeftAlt), keyText(extended(16))},
      {"Alt+/", down(KeyPosition::Slash, kLeftAlt), kNothing},
      {"Ctrl+Alt+A", down(letterKey('a'), kLeftCtrl | kLeftAlt), kNothing},
      {"AltGr+Q waits for its text", down(letterKey('q'), kRightAlt), kNothing},
      {"Super+A belongs to the desktop", down(letterKey('a'), kLeftSuper), kNothing},
      {"Super+Up belongs to the desktop", down(KeyPosition::Up, kLeftSuper), kNothing},
  };
  for (const PressCase& c : cases)
    expectAction(c);
}

// The press decides whether its text is wanted. With right Alt the text is kept when it differs
// from the key's own character, so '@' from Q passes and 'q' from Q is dropped. Keypad 8 without
// Num Lock has already given extended 72, so its "8" must not follow.
TEST(KeyMapping, TextBecomesCp437Keys) {
  struct Case {
    const char* what;
    const char* utf8;
    // Empty when no press lies behind the text; then only the conversion to code page 437 can drop
    // characters.
    std::optional<KeyDown> producedBy;
    std::string expected;
  };
  // A broken sequence costs only its own bytes: decoding picks up again at the '5' that cuts it
  // short. That literal is split in two because the hex escape would otherwise swallow the digit
  // after it.
  const Case cases[] = {
      {"a digit", "7", down(digitKey(7)), "7"},
      {"a slash", "/", down(KeyPosition::Slash), "/"},
      {"a space", " ", down(KeyPosition::Space), " "},
      {"a shifted letter", "A", down(letterKey('a'), kLeftShift), "A"},
      {"a keypad digit with Num Lock", "8", down(keypadDigitKey(8), kNumLock), "8"},
      {"text without a press (an input method)", "12", std::nullopt, "12"},
      {"a letter of the high half", "\xC3\xA9", down(digitKey(2)), character(130)},
      {"the pound sign", "\xC2\xA3", down(digitKey(3), kLeftShift), character(156)},
      {"AltGr+Q is @ on a German layout", "@", down(letterKey('q'), kRightAlt), "@"},
      {"right Alt+Q is a stray q on a US layout", "q", down(letterKey('q'), kRightAlt), ""},
      {"Alt+A's stray letter", "a", down(letterKey('a'), kLeftAlt), ""},
      {"Ctrl+Alt's stray letter", "a", down(letterKey('a'), kLeftCtrl | kLeftAlt), ""},
      {"Super's stray letter", "a", down(letterKey('a'), kLeftSuper), ""},
      {"text after a key already given", "8", down(keypadDigitKey(8)), ""},
      {"a character code page 437 lacks", "\xE2\x82\xAC", down(letterKey('e'), kRightAlt), ""},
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
