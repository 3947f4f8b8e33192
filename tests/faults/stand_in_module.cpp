// A module that is not the one the program was built with: built with
// TALLYWICK_STAND_IN_OTHER_INTERFACE it says the next interface version, built with
// TALLYWICK_STAND_IN_WITHOUT_ENTRY it has no entry at all.
#include "console/sdl/sdl_module.hpp"

#ifndef TALLYWICK_STAND_IN_WITHOUT_ENTRY
namespace {

const tallywick::SdlModule kStandIn{tallywick::kSdlModuleInterface + 1, nullptr, nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tallywick::SdlModule* tallywick_sdl_module() {
  return &kStandIn;
}
#else
extern "C" __attribute__((visibility("default"))) int tallywick_something_else() {
  return 0;
}
#endif
