// The page's key presses as PC keys, through the mapping the window uses.
// A browser gives each press with where the key is (KeyboardEvent.code, a
// USB HID usage) and what it types (KeyboardEvent.key), so one press is both
// the window's key press and its typed text.
//
// A press reaches the drill exactly when it is kept from the browser, and
// only the keys the drill reads are: F1 with anything held, Ctrl+Pause, and,
// without Ctrl, Alt or the system key, typed characters, Enter, Backspace and
// Esc. Everything else is the browser's: Ctrl+C copies (it is not the break
// here), Ctrl+W closes the tab, F5 reloads, Tab moves the focus. Pure, so
// that a table of presses can test it.
#pragma once

#include <optional>
#include <string_view>

#include "console/key_mapping.hpp"
#include "console/ports.hpp"

namespace tallywick {

struct PageKeyDown {
  KeyPosition position = KeyPosition::Unknown;  // from KeyboardEvent.code
  // The one character KeyboardEvent.key names, 0 for a named key ("Enter",
  // "F1", "Shift", ...).
  char32_t typed = 0;
  // key_modifier bits. With AltGr the layout has already chosen the
  // character, so the page passes no Alt or Ctrl for it.
  std::uint16_t modifiers = key_modifier::kNone;
  bool repeat = false;
};

// The drill's input for a press, or nothing when the press stays the browser's.
std::optional<InputEvent> pageKeyEvent(const PageKeyDown& down);

// A press as the browser names it: KeyboardEvent.code ("Digit7", "KeyQ",
// "Numpad3", "F1"), KeyboardEvent.key ("7", "q", "Enter") and the held
// modifiers by getModifierState's names, separated by spaces ("Shift
// NumLock"). The page's keypad names its keys the same way, so a tap and a
// keyboard take one road to the drill.
PageKeyDown pageKeyDownOf(std::string_view code, std::string_view key, std::string_view modifiers, bool repeat);

// Where KeyboardEvent.code puts a key; Unknown for a code the mapping does not
// tell apart.
KeyPosition keyPositionOfCode(std::string_view code);

// An input event as one number between the page and the module: kind << 24 |
// length << 16 | first byte << 8 | second byte. Key texts are one or two bytes.
int packInput(const InputEvent& event);
InputEvent unpackInput(int packed);

}  // namespace tallywick
