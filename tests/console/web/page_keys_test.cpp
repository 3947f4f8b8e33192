// The page's key presses: which reach the drill, as which PC keys, and which
// stay the browser's.
#include "console/web/page_keys.hpp"

#include <gtest/gtest.h>

#include "console/pc_keys.hpp"

namespace tallywick {
namespace {

using namespace key_modifier;

// One row of the table below: a press as its place, the character it typed (0 for none), the
// modifiers held and the held-down flag. Rows leave out the trailing parts they don't need, as the
// digit row does with its modifiers.
struct Press {
  const char* what;
  PageKeyDown down;
  std::optional<InputEvent> expected;
};

// The text is in the PC's own character set, one byte to a character: é is expected as the single
// byte 0x82, not as its two UTF-8 bytes.
std::optional<InputEvent> pcKey(std::string text) {
  return InputEvent{InputKind::Key, std::move(text)};
}
// F1 is a kind of its own with empty text, so the rows with Shift, Ctrl, Alt or the key held down
// can all expect the same event.
std::optional<InputEvent> f1() {
  return InputEvent{InputKind::F1Press, {}};
}
// Turns into the empty optional in a row: the press must give no event, which leaves it to the
// browser.
constexpr std::nullopt_t kBrowsers = std::nullopt;

// The typed character decides as much as the place: the keypad's 3 gives "3" with a character and
// nothing without one. Ctrl, Alt or the system key keeps a letter from the drill, but F1 still
// passes, and Pause counts only with Ctrl.
TEST(PageKeys, WhatReachesTheDrill) {
  const std::vector<Press> presses = {
      {"a digit", {digitKey(7), U'7'}, pcKey("7")},
      {"a keypad digit with Num Lock", {keypadDigitKey(3), U'3', kNumLock}, pcKey("3")},
      {"a keypad digit where no lock is reported", {keypadDigitKey(3), U'3'}, pcKey("3")},
      {"the keypad's 3 as Page Down", {keypadDigitKey(3), 0}, kBrowsers},
      {"Shift+letter", {letterKey('x'), U'X', kLeftShift}, pcKey("X")},
      {"slash", {KeyPosition::Slash, U'/'}, pcKey("/")},
      {"space", {KeyPosition::Space, U' '}, pcKey(" ")},
      {"a character of another layout", {letterKey('q'), U'é'}, pcKey("\x82")},
      {"AltGr's character (no Alt or Ctrl passed)", {letterKey('q'), U'@'}, pcKey("@")},
      {"Enter", {KeyPosition::Enter, 0}, pcKey(std::string(key_text::kEnter))},
      {"the keypad's Enter", {KeyPosition::KeypadEnter, 0}, pcKey(std::string(key_text::kEnter))},
      {"Backspace", {KeyPosition::Backspace, 0}, pcKey(std::string(key_text::kBackspace))},
      {"Esc", {KeyPosition::Escape, 0}, pcKey(std::string(key_text::kEsc))},
      {"F1", {KeyPosition::F1, 0}, f1()},
      {"Shift+F1", {KeyPosition::F1, 0, kLeftShift}, f1()},
      {"Ctrl+F1", {KeyPosition::F1, 0, kLeftCtrl}, f1()},
      {"Alt+F1", {KeyPosition::F1, 0, kLeftAlt}, f1()},
      {"F1 held down", {KeyPosition::F1, 0, kNone, true}, f1()},
      {"Ctrl+Pause", {KeyPosition::Pause, 0, kLeftCtrl}, InputEvent{InputKind::Break, {}}},
      {"Ctrl+C copies", {letterKey('c'), U'c', kLeftCtrl}, kBrowsers},
      {"Ctrl+W closes the tab", {letterKey('w'), U'w', kLeftCtrl}, kBrowsers},
      {"Ctrl+digit", {digitKey(1), U'1', kLeftCtrl}, kBrowsers},
      {"Alt+letter", {letterKey('f'), U'f', kLeftAlt}, kBrowsers},
      {"the system key and a letter", {letterKey('r'), U'r', kLeftSuper}, kBrowsers},
      {"Ctrl+Backspace", {KeyPosition::Backspace, 0, kLeftCtrl}, kBrowsers},
      {"Alt+Enter", {KeyPosition::Enter, 0, kLeftAlt}, kBrowsers},
      {"Pause alone", {KeyPosition::Pause, 0}, kBrowsers},
      {"F5 reloads", {functionKey(5), 0}, kBrowsers},
      {"F12", {functionKey(12), 0}, kBrowsers},
      {"Tab moves the focus", {KeyPosition::Tab, 0}, kBrowsers},
      {"an arrow scrolls", {KeyPosition::Down, 0}, kBrowsers},
      {"Shift alone", {KeyPosition::Unknown, 0, kLeftShift}, kBrowsers},
      {"a character without a PC glyph", {letterKey('e'), U'€'}, kBrowsers},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.what);
    const std::optional<InputEvent> got = pageKeyEvent(p.down);
    // Must come before the dereferences below: a mismatch ends the test here, and if both are
    // empty, as for Ctrl+C, the row is done.
    ASSERT_EQ(got.has_value(), p.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->kind, p.expected->kind);
    EXPECT_EQ(got->text, p.expected->text);
  }
}

// The browser's own names of a press, as the page's script passes them on
// from a KeyboardEvent or from a keypad button.
TEST(PageKeys, NamesOfThePress) {
  // The modifiers are names parted by spaces, and the key is either the character itself or a name
  // such as "Enter", which must not be taken for typed text.
  struct Named {
    const char* code;
    const char* key;
    const char* modifiers;
    std::optional<InputEvent> expected;
  };
  // With AltGraph among the modifiers, Control and Alt must not hold the character back: "@"
  // arrives, while "c" with Control alone does not.
  const std::vector<Named> presses = {
      {"Digit7", "7", "", pcKey("7")},
      {"Digit0", "0", "", pcKey("0")},
      {"Numpad3", "3", "NumLock", pcKey("3")},
      {"Numpad3", "PageDown", "", kBrowsers},
      {"Numpad0", "0", "NumLock", pcKey("0")},
      {"KeyX", "X", "Shift", pcKey("X")},
      {"KeyQ", "\xc3\xa9", "", pcKey("\x82")},
      {"KeyQ", "@", "Control Alt AltGraph", pcKey("@")},
      {"KeyC", "c", "Control", kBrowsers},
      {"KeyR", "r", "Meta", kBrowsers},
      {"Enter", "Enter", "", pcKey(std::string(key_text::kEnter))},
      {"NumpadEnter", "Enter", "NumLock", pcKey(std::string(key_text::kEnter))},
      {"Backspace", "Backspace", "", pcKey(std::string(key_text::kBackspace))},
      {"Escape", "Escape", "", pcKey(std::string(key_text::kEsc))},
      {"Space", " ", "", pcKey(" ")},
      {"Slash", "/", "", pcKey("/")},
      {"F1", "F1", "", f1()},
      {"F1", "F1", "Shift Control", f1()},
      {"Pause", "Pause", "Control", InputEvent{InputKind::Break, {}}},
      {"F12", "F12", "", kBrowsers},
      {"Tab", "Tab", "", kBrowsers},
      {"ShiftLeft", "Shift", "Shift", kBrowsers},
      {"", "Unidentified", "", kBrowsers},
      {"Digit10", "1", "Control", kBrowsers},
  };
  for (const Named& p : presses) {
    SCOPED_TRACE(std::string(p.code) + " / " + p.key + " / " + p.modifiers);
    // The strings become a PageKeyDown first, then go through the same decision as the table
    // above.
    const std::optional<InputEvent> got = pageKeyEvent(pageKeyDownOf(p.code, p.key, p.modifiers, false));
    ASSERT_EQ(got.has_value(), p.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->kind, p.expected->kind);
    EXPECT_EQ(got->text, p.expected->text);
  }
}

TEST(PageKeys, CodesByPlace) {
  // Codes must match whole and in case: "Keya", "KeyAB" and a bare "Digit" are near misses that
  // give Unknown, as do F0 and F13 on either side of the valid range.
  const std::vector<std::pair<const char*, KeyPosition>> codes = {
      {"KeyA", letterKey('a')},          {"KeyZ", letterKey('z')},
      {"Digit1", digitKey(1)},           {"Digit9", digitKey(9)},
      {"Numpad1", keypadDigitKey(1)},    {"Numpad9", keypadDigitKey(9)},
      {"Numpad0", KeyPosition::Keypad0}, {"NumpadDecimal", KeyPosition::KeypadPeriod},
      {"F1", KeyPosition::F1},           {"F12", KeyPosition::F12},
      {"ArrowUp", KeyPosition::Up},      {"Home", KeyPosition::Home},
      {"F13", KeyPosition::Unknown},     {"Keya", KeyPosition::Unknown},
      {"KeyAB", KeyPosition::Unknown},   {"Digit", KeyPosition::Unknown},
      {"F0", KeyPosition::Unknown},      {"Numpad", KeyPosition::Unknown},
  };
  for (const auto& [code, position] : codes) {
    SCOPED_TRACE(code);
    EXPECT_EQ(keyPositionOfCode(code), position);
  }
}

// The packed number must keep kind, length and bytes, since both come back from it alone.
TEST(PageKeys, EventsTravelAsOneNumber) {
  // The length 2 is given because a plain literal would end at its zero byte. "\xff" is negative
  // where char is signed, so a widening that kept the sign could make the packed number negative.
  // F1 and Break check that empty text stays empty.
  const std::vector<InputEvent> events = {
      {InputKind::Key, "7"},    {InputKind::Key, std::string("\0;", 2)},
      {InputKind::Key, "\xff"}, {InputKind::F1Press, {}},
      {InputKind::Break, {}},
  };
  for (const InputEvent& e : events) {
    const int packed = packInput(e);
    EXPECT_GE(packed, 0) << "no event is the page's -1";
    const InputEvent back = unpackInput(packed);
    EXPECT_EQ(back.kind, e.kind);
    EXPECT_EQ(back.text, e.text);
  }
}

}  // namespace
}  // namespace tallywick
