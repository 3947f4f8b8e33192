// An SDL2 audio device: mono samples in 32-bit floats at the rate the device
// prefers. Opened and closed only on the sound's own thread.
#pragma once

#include <memory>

#include "console/audio_device.hpp"

namespace tallywick {

// Starts SDL's audio and opens its default device, or returns none; may take
// as long as a sound server takes to answer.
std::unique_ptr<AudioDevice> openSdlAudioDevice(SampleSource& source);

}  // namespace tallywick
