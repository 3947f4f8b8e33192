#include "console/sound/sound_output.hpp"

#include "console/sdl/sdl_module.hpp"
#include "console/sound/device_sound.hpp"

namespace tallywick {

std::unique_ptr<SoundOutput> openSoundOutput(TimeSource& clock) {
  // On the sound's own thread, when the drill first reads a key: the start
  // never waits for SDL to load, and the first note never waits for it
  // either. Only starting SDL's audio and opening a device wait for a note:
  // done earlier they would keep threads awake while nothing plays.
  return std::make_unique<DeviceSound>(
      clock,
      [](SampleSource& source) -> std::unique_ptr<AudioDevice> {
        const SdlModule* module = sdlModule();
        return module != nullptr ? module->openAudioDevice(source) : nullptr;
      },
      [] { sdlModule(); });
}

}  // namespace tallywick
