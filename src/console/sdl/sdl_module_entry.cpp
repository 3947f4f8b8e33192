// The module's side of SdlModule. Everything else in the module is hidden, so
// its copies of the shared code never stand in for the program's.
#include <exception>
#include <string>

#include "console/sdl/sdl_audio_device.hpp"
#include "console/sdl/sdl_module.hpp"
#include "console/window/window_front_end.hpp"

namespace {

std::unique_ptr<tallywick::FrontEnd> openWindow(std::string& whyNot) {
  try {
    return tallywick::openSdlWindowFrontEnd();
  } catch (const std::exception& e) {
    whyNot = e.what();
  } catch (...) {
    whyNot = "cannot open the window";
  }
  return nullptr;
}

std::unique_ptr<tallywick::AudioDevice> openAudio(tallywick::SampleSource& source) {
  try {
    return tallywick::openSdlAudioDevice(source);
  } catch (...) {
    return nullptr;  // no device: the drill goes on silently
  }
}

const tallywick::SdlModule kModule{tallywick::kSdlModuleInterface, &openWindow, &openAudio};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tallywick::SdlModule* tallywick_sdl_module() {
  return &kModule;
}
