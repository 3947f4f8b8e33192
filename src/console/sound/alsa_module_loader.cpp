#include <string>

#include "console/sound/alsa_module.hpp"
#include "modules/module_loader.hpp"

namespace tallywick {

// Both modules are installed side by side, so they are looked for in the same
// places.
const AlsaModule* alsaModule() {
  return loadModuleOnce<AlsaModule>(kAlsaModuleFile, kAlsaModuleEntry, kAlsaModuleInterface).module;
}

std::string alsaModuleProblem() {
  return moduleLoadProblem<AlsaModule>();
}

}  // namespace tallywick
