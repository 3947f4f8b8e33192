// The module's side of AlsaModule. Everything else in the module is hidden.
#include "console/sound/alsa_audio_device.hpp"
#include "console/sound/alsa_module.hpp"

namespace {

std::unique_ptr<tallywick::AudioDevice> openAudio(tallywick::SampleSource& source) {
  try {
    return tallywick::openAlsaAudioDevice(source);
  } catch (...) {
    return nullptr;  // no device: the drill goes on silently
  }
}

const tallywick::AlsaModule kModule{tallywick::kAlsaModuleInterface, &openAudio};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tallywick::AlsaModule* tallywick_alsa_module() {
  return &kModule;
}
