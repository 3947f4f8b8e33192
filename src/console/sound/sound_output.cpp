#include "console/sound/sound_output.hpp"

#include <cstdlib>
#include <string_view>

#include "console/player/clocked_sound.hpp"
#include "console/sdl/sdl_module.hpp"
#include "console/sound/alsa_module.hpp"
#include "console/sound/device_sound.hpp"
#include "console/sound/sound_presence.hpp"

namespace tallywick {

namespace {

// SDL_AUDIODRIVER=none asks for no sound: SDL has no driver of that name, so
// nothing could play, and nothing is loaded to find that out. Any other name
// asks for that driver of SDL's.
const char* sdlAudioDriver() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver != nullptr && *driver != '\0' ? driver : nullptr;
}

std::unique_ptr<AudioDevice> openThroughSdl(SampleSource& source) {
  const SdlModule* module = sdlModule();
  return module != nullptr ? module->openAudioDevice(source) : nullptr;
}

// Each open looks again: a card plugged in or a server started since is
// found. Without the ALSA module (an install of the program alone), SDL's
// audio serves as it always has.
std::unique_ptr<AudioDevice> openThroughAlsa(SampleSource& source) {
  if (!soundMayBeThere()) return nullptr;
  const AlsaModule* module = alsaModule();
  return module != nullptr ? module->openAudioDevice(source) : openThroughSdl(source);
}

}  // namespace

std::unique_ptr<SoundOutput> openSoundOutput(TimeSource& clock, SoundBeside beside) {
  const char* driver = sdlAudioDriver();
  if (driver != nullptr && std::string_view(driver) == "none") return std::make_unique<ClockedSound>(clock);
  // Loaded on the sound's own thread, when the drill first reads a key: the
  // start never waits for a library, and the first note never waits for it
  // either. Only starting the audio and opening a device wait for a note:
  // done earlier they would keep threads awake while nothing plays.
  if (beside == SoundBeside::Window || driver != nullptr) {
    return std::make_unique<DeviceSound>(clock, openThroughSdl, [] { sdlModule(); });
  }
  return std::make_unique<DeviceSound>(clock, openThroughAlsa, [] {
    if (soundMayBeThere() && alsaModule() == nullptr) sdlModule();
  });
}

std::string soundModuleProblem() {
  if (std::string problem = alsaModuleProblem(); !problem.empty()) return problem;
  return sdlModuleProblem();
}

}  // namespace tallywick
