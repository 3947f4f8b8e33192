// The drill's two tunes and what the sound tests expect of them.
#pragma once

#include <string_view>
#include <vector>

#include "console/music.hpp"

namespace tallywick::testing {

inline constexpr std::string_view kRisingTune = "MBT225O3FGGA";
inline constexpr std::string_view kFallingTune = "MBT225O2F#F#D";

// At tempo 225 every note of either tune lasts 155 player ticks.
inline constexpr std::uint32_t kTuneSoundingTicks = 136;
inline constexpr std::uint32_t kTuneSilentTicks = 19;

inline std::vector<Note> readNotes(std::string_view text, MusicSettings& settings, MusicError* error = nullptr) {
  std::vector<Note> notes;
  const MusicError result = readMusic(text, settings, [&](const Note& n) { notes.push_back(n); });
  if (error != nullptr) *error = result;
  return notes;
}

inline std::vector<Note> readNotes(std::string_view text) {
  MusicSettings settings;
  return readNotes(text, settings);
}

// The rising tune, then the falling one, as the drill plays them.
inline std::vector<Note> bothTunes() {
  MusicSettings settings;
  std::vector<Note> notes = readNotes(kRisingTune, settings);
  for (const Note& n : readNotes(kFallingTune, settings))
    notes.push_back(n);
  return notes;
}

}  // namespace tallywick::testing
