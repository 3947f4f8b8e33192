// The terminal's sound device, in a module of its own (tallywick-alsa.so):
// ALSA's library and nothing of SDL's. The program loads it on the sound's
// thread when the drill is about to need it, so the title never waits for
// ALSA and a terminal drill never maps a video library for its tunes.
#pragma once

#include <memory>
#include <string>

#include "console/audio_device.hpp"

namespace tallywick {

// Changes whenever AlsaModule does, so a module left from another build is
// refused rather than called wrongly.
inline constexpr int kAlsaModuleInterface = 1;

// No exception crosses between the module and the program: each has its own
// copy of the C++ library.
struct AlsaModule {
  int interface = kAlsaModuleInterface;
  std::unique_ptr<AudioDevice> (*openAudioDevice)(SampleSource& source) = nullptr;
};

inline constexpr const char* kAlsaModuleEntry = "tallywick_alsa_module";
inline constexpr const char* kAlsaModuleFile = "tallywick-alsa.so";

// Loads the module on the first call, from any thread, from where the SDL
// module would be found; none when it is not there or cannot be used. It is
// never unloaded.
const AlsaModule* alsaModule();
// Why the module that was there could not be used; empty while no load has
// been tried, so asking never loads ALSA.
std::string alsaModuleProblem();

}  // namespace tallywick
