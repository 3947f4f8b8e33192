#include "console/window/sdl_keys.hpp"

#include <gtest/gtest.h>

namespace tallywick {
namespace {

SDL_KeyboardEvent sdlKey(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod, bool repeat = false) {
  SDL_KeyboardEvent key{};
  key.type = SDL_KEYDOWN;
  key.repeat = repeat ? 1 : 0;
  key.keysym.scancode = scancode;
  key.keysym.sym = sym;
  key.keysym.mod = mod;
  return key;
}

// The window hands SDL's presses to the shared mapping: the place, the
// layout's character and the held keys must arrive as the mapping reads them.
TEST(SdlKeys, PressesReachTheMappingAsTyped) {
  struct Case {
    const char* what;
    SDL_KeyboardEvent key;
    std::string expected;
  };
  const Case cases[] = {
      {"Enter", sdlKey(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE), "\r"},
      {"Ctrl+the key that types A on AZERTY", sdlKey(SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL), "\x01"},
      {"F5 held with Shift", sdlKey(SDL_SCANCODE_F5, SDLK_F5, KMOD_RSHIFT, true), std::string{'\0', 88}},
      {"keypad 8 without Num Lock", sdlKey(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE), std::string{'\0', 72}},
      {"Alt+Q", sdlKey(SDL_SCANCODE_Q, SDLK_q, KMOD_LALT), std::string{'\0', 16}},
  };
  for (const Case& c : cases) {
    const KeyAction action = actionForKeyDown(keyDownOf(c.key));
    ASSERT_EQ(action.kind, KeyAction::Kind::Input) << c.what;
    EXPECT_EQ(action.event.text, c.expected) << c.what;
  }
  EXPECT_EQ(actionForKeyDown(keyDownOf(sdlKey(SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL))).event.kind, InputKind::F1Press);
  EXPECT_EQ(actionForKeyDown(keyDownOf(sdlKey(SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL))).event.kind, InputKind::Break);
  // A key without a character has none for the mapping's stray-letter test.
  EXPECT_EQ(keyDownOf(sdlKey(SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE)).layoutCharacter, 0U);
}

}  // namespace
}  // namespace tallywick
