// The module's side of SdlModule. Everything else in the module is hidden, so
// its copies of the shared code never stand in for the program's.
#include "console/sdl/sdl_module.hpp"
#include "console/sound/sdl_audio_device.hpp"
#include "console/window/window_front_end.hpp"

namespace {

const tallywick::SdlModule kModule{tallywick::kSdlModuleInterface, &tallywick::openSdlWindowFrontEnd,
                                   &tallywick::openSdlAudioDevice};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tallywick::SdlModule* tallywick_sdl_module() {
  return &kModule;
}
