// The program's sound: a real audio device where one can be opened, and the
// same timing without one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/ports.hpp"

namespace tallywick {

// What the sound plays beside. A window has SDL loaded anyway, and plays
// through SDL's audio; a terminal plays through ALSA's library alone (which
// reaches the desktop's sound server through its plugins), unless
// SDL_AUDIODRIVER names one of SDL's drivers.
enum class SoundBeside : std::uint8_t { Terminal, Window };

// Returns at once; the device's library is loaded from its module on a
// thread of its own when the sound is told to get ready, and a device is
// opened there when a note is to play, so the title never waits for a
// library or a sound server. Whenever no device is open, the notes keep their
// schedule on `clock` silently, so every wait of the drill keeps its timing.
// With SDL_AUDIODRIVER=none, or in a terminal where no sound card, sound
// server or ALSA configuration is there, no sound library is loaded.
std::unique_ptr<SoundOutput> openSoundOutput(TimeSource& clock, SoundBeside beside = SoundBeside::Terminal);

// Why a sound module that was tried could not be used (ALSA's, then SDL's);
// empty when none was tried or the one tried loaded.
std::string soundModuleProblem();

}  // namespace tallywick
