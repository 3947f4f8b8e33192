#include "console/window/sdl_keys.hpp"

namespace tallywick {

// SDL numbers its scancodes by USB HID usage and its modifier bits as the
// shared mapping does, so both pass through unchanged.
static_assert(static_cast<int>(KeyPosition::A) == SDL_SCANCODE_A);
static_assert(static_cast<int>(KeyPosition::Digit0) == SDL_SCANCODE_0);
static_assert(static_cast<int>(KeyPosition::F1) == SDL_SCANCODE_F1);
static_assert(static_cast<int>(KeyPosition::F12) == SDL_SCANCODE_F12);
static_assert(static_cast<int>(KeyPosition::Pause) == SDL_SCANCODE_PAUSE);
static_assert(static_cast<int>(KeyPosition::Up) == SDL_SCANCODE_UP);
static_assert(static_cast<int>(KeyPosition::KeypadEnter) == SDL_SCANCODE_KP_ENTER);
static_assert(static_cast<int>(KeyPosition::KeypadPeriod) == SDL_SCANCODE_KP_PERIOD);
static_assert(key_modifier::kLeftShift == KMOD_LSHIFT && key_modifier::kRightShift == KMOD_RSHIFT);
static_assert(key_modifier::kLeftCtrl == KMOD_LCTRL && key_modifier::kRightCtrl == KMOD_RCTRL);
static_assert(key_modifier::kLeftAlt == KMOD_LALT && key_modifier::kRightAlt == KMOD_RALT);
static_assert(key_modifier::kLeftSuper == KMOD_LGUI && key_modifier::kRightSuper == KMOD_RGUI);
static_assert(key_modifier::kNumLock == KMOD_NUM);

KeyDown keyDownOf(const SDL_KeyboardEvent& key) {
  // Keys without a character have keycodes with SDL's scancode bit set.
  const SDL_Keycode sym = key.keysym.sym;
  const char32_t layoutCharacter = (sym & SDLK_SCANCODE_MASK) != 0 || sym < 0 ? 0 : static_cast<char32_t>(sym);
  return KeyDown{static_cast<KeyPosition>(key.keysym.scancode), layoutCharacter, key.keysym.mod, key.repeat != 0};
}

}  // namespace tallywick
