#include "console/sound/sound_output.hpp"

#include <cstdlib>
#include <string_view>

#include "console/player/clocked_sound.hpp"
#include "console/sdl/sdl_module.hpp"
#include "console/sound/device_sound.hpp"

namespace tallywick {

namespace {

// SDL_AUDIODRIVER=none asks for no sound: SDL has no driver of that name, so
// nothing could play, and nothing is loaded to find that out.
bool soundRefused() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver != nullptr && std::string_view(driver) == "none";
}

}  // namespace

std::unique_ptr<SoundOutput> openSoundOutput(TimeSource& clock) {
  if (soundRefused()) return std::make_unique<ClockedSound>(clock);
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
