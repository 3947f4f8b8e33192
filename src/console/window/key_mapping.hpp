// SDL's key events as the PC keyboard reports keys: a character code, or code
// 0 and an extended code for keys without one. Pure, so that a table of
// presses can test it.
//
// Characters come from SDL's text input, which already knows the user's
// layout and dead keys; key presses give everything else (Enter, Backspace,
// Esc, Tab, Ctrl+letter, the function, cursor and editing keys) and decide
// whether the text that follows them is a character at all.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/ports.hpp"

namespace tallywick {

struct KeyDown {
  SDL_Keycode key = SDLK_UNKNOWN;                // the layout's meaning of the key
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;  // where the key is, as on a US keyboard
  std::uint16_t modifiers = KMOD_NONE;
  bool repeat = false;
};

struct KeyAction {
  enum class Kind : std::uint8_t { None, Input, ToggleFullScreen };
  Kind kind = Kind::None;
  InputEvent event;
};

KeyAction actionForKeyDown(const KeyDown& press);

// The PC key texts (one code page 437 byte each) of text that SDL reports as
// typed. `producedBy` is the key press that came before it, if any: text that
// press already gave as a key, or that only repeats the letter of an Alt or
// Ctrl combination, is no character.
std::string keysForText(std::string_view utf8, const std::optional<KeyDown>& producedBy);

}  // namespace tallywick
