// Whether a sound device may be there, told without loading a sound library:
// a sound card, a sound server's socket, or an ALSA configuration that may
// name anything. Where none of them is, nothing could play, and the drill's
// tunes keep their timing silently without a library loaded to find that out.
#pragma once

#include <functional>
#include <string>

namespace tallywick {

struct SoundPlaces {
  // An environment variable's value, or null.
  std::function<const char*(const char*)> variable;
  std::function<bool(const std::string&)> exists;
};

bool soundMayBeThere(const SoundPlaces& places);
// On this machine.
bool soundMayBeThere();

}  // namespace tallywick
