// An audio device through ALSA's own library: mono samples in 32-bit floats,
// written by a thread of the device's own. ALSA reaches a sound card, and the
// desktop's sound server (PipeWire, PulseAudio) through its plugins, without
// the video stack that SDL brings along. Opened and closed only on the
// sound's own thread.
#pragma once

#include <memory>

#include "console/audio_device.hpp"

namespace tallywick {

// Opens ALSA's default device, or returns none; may take as long as a sound
// server takes to answer. ALSA's complaints are sent nowhere, never to the
// terminal.
std::unique_ptr<AudioDevice> openAlsaAudioDevice(SampleSource& source);

}  // namespace tallywick
