// The program's window factories: the window itself is in the SDL module.
#include <stdexcept>

#include "console/sdl/sdl_module.hpp"
#include "console/window/window_front_end.hpp"

namespace tallywick {

std::unique_ptr<FrontEnd> openWindowFrontEnd() {
  const SdlModule* module = sdlModule();
  if (module == nullptr) throw std::runtime_error("the window needs tallywick-sdl.so");
  return module->openWindowFrontEnd();
}

}  // namespace tallywick
