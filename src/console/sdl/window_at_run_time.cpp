// The program's window factories: the window itself is in the SDL module.
#include <cstdlib>
#include <stdexcept>

#include "console/sdl/sdl_module.hpp"
#include "console/window/window_front_end.hpp"

namespace tallywick {

namespace {

bool environmentNames(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

// The same test as the window's own, without loading SDL for it.
bool displayAvailable() {
  return environmentNames("DISPLAY") || environmentNames("WAYLAND_DISPLAY") || environmentNames("SDL_VIDEODRIVER");
}

std::unique_ptr<FrontEnd> openWindowFrontEnd() {
  const SdlModule* module = sdlModule();
  if (module == nullptr) throw std::runtime_error("the window needs tallywick-sdl.so");
  return module->openWindowFrontEnd();
}

}  // namespace tallywick
