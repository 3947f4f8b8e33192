// SDL's key events in the terms of the shared key mapping.
#pragma once

#include <SDL_events.h>

#include "console/key_mapping.hpp"

namespace tallywick {

KeyDown keyDownOf(const SDL_KeyboardEvent& key);

}  // namespace tallywick
