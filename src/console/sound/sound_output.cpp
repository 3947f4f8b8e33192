#include "console/sound/sound_output.hpp"

#include "console/sdl/sdl_module.hpp"
#include "console/sound/device_sound.hpp"

namespace tallywick {

std::unique_ptr<SoundOutput> openSoundOutput(TimeSource& clock) {
  // On the sound's own thread, at the first note: the start never waits for
  // SDL to load.
  return std::make_unique<DeviceSound>(clock, [](SampleSource& source) -> std::unique_ptr<AudioDevice> {
    const SdlModule* module = sdlModule();
    return module != nullptr ? module->openAudioDevice(source) : nullptr;
  });
}

}  // namespace tallywick
