// The music-string reader: turns strings such as "MBT225O3FGGA" into notes.
// Pure code: no clock, no device, no queue.
#pragma once

#include <functional>
#include <string_view>

#include "console/ports.hpp"

namespace tallywick {

// Kept from one string to the next, as a PC's music player keeps them.
struct MusicSettings {
  bool background = false;
  int tempo = 120;     // quarter notes a minute, 32 to 255
  int octave = 4;      // 0 to 6
  int noteLength = 4;  // 4 is a quarter note
};

enum class MusicError { None, BadTempo, BadOctave };

// Reads `text` from left to right, updating `settings` and handing each note
// to `emit` in order. Stops at the first error and returns it; the notes
// before it have been emitted.
MusicError readMusic(std::string_view text, MusicSettings& settings, const std::function<void(const Note&)>& emit);

}  // namespace tallywick
