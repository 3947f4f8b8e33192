// The program's sound: a real audio device where one can be opened, and the
// same timing without one.
#pragma once

#include <memory>

#include "console/ports.hpp"

namespace tallywick {

// Returns at once; the device is looked for on a thread of its own, so the
// title never waits for a sound server. Until a device is open, and for good
// if none opens or it fails, the notes keep their schedule on `clock`
// silently, so every wait of the drill keeps its timing.
std::unique_ptr<SoundOutput> openSoundOutput(TimeSource& clock);

}  // namespace tallywick
