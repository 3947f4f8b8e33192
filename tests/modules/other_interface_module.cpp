// A module left from another build: its entry says the next interface
// version, which the program must refuse before it calls anything in it.
#include "console/sdl/sdl_module.hpp"

namespace {

const tallywick::SdlModule kOtherBuild{tallywick::kSdlModuleInterface + 1, nullptr, nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tallywick::SdlModule* tallywick_sdl_module() {
  return &kOtherBuild;
}
