// The program's sound: a real audio device where one can be opened, and the
// same timing without one.
#pragma once

#include <memory>

#include "console/ports.hpp"

namespace tallywick {

// Returns at once; SDL is loaded from the SDL module on a thread of its own
// when the sound is told to get ready, and a device is opened there when a
// note is to play, so the title never waits for SDL or a sound server. Whenever no device is open, the notes keep their
// schedule on `clock` silently, so every wait of the drill keeps its timing.
// With SDL_AUDIODRIVER=none nothing is loaded and no thread started: the
// schedule alone keeps the timing.
std::unique_ptr<SoundOutput> openSoundOutput(TimeSource& clock);

}  // namespace tallywick
