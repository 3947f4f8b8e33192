// The program's window factories: the window itself is in the SDL module.
#include <stdexcept>
#include <string>

#include "console/sdl/sdl_module.hpp"
#include "console/window/window_front_end.hpp"

namespace tallywick {

std::unique_ptr<FrontEnd> openWindowFrontEnd() {
  const SdlModuleLoad& load = sdlModuleLoad();
  if (load.module == nullptr) {
    std::string why = std::string("the window needs ") + kSdlModuleFile;
    if (!load.problem.empty()) why += ", which cannot be loaded: " + load.problem;
    throw std::runtime_error(why);
  }
  std::string whyNot;
  std::unique_ptr<FrontEnd> window = load.module->openWindowFrontEnd(whyNot);
  if (!window) throw std::runtime_error(whyNot);
  return window;
}

}  // namespace tallywick
