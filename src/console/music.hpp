// The music-string reader: turns strings such as "MBT225O3FGGA" into notes.
// Pure code: no clock, no device, no queue.
//
// The drill's tunes use "MB", "T" n, "O" n, the letters "A" to "G" and "#".
// The reader also takes the rest of the PC music language, in either case:
// - "+" after a letter is a sharp like "#", "-" a flat; the semitone simply
//   moves, so "E#" is F and "B#" the C of the next octave.
// - A number after a letter (1 to 64) is that note's length, "L" n sets the
//   length of the notes that follow; a number outside 1 to 64 keeps the length.
//   Each "." after a note makes it half as long again; dots past the fourth
//   are read and change nothing.
// - "P" n is a rest of length n; "N" n plays note n of the seven octaves
//   (1 is the C of octave 0), "N0" is a rest, a larger n is skipped.
// - ">" and "<" move one octave up or down, stopping at 6 and 0.
// - "MF" is the foreground mode; "MN", "ML" and "MS" are read and change
//   nothing: every note sounds for seven eighths of its time. Only the one
//   letter after "M" belongs to it: "MBF" is "MB" and the note F.
// - A note that falls outside the seven octaves (a flat below C of octave 0, a
//   sharp above B of octave 6) is a rest of its length.
// - Any other character, and the digits after it, is skipped.
// Only a tempo outside 32 to 255 and an octave above 6 (or "T" and "O" without
// a number) are errors.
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
