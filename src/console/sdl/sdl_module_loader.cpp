/*
 * Ties the general module loader to the SDL module's file name, entry name and interface number,
 * so callers need not pass them.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "console/sdl/sdl_module.hpp"
#include "modules/module_loader.hpp"

namespace tallywick {

SdlModuleLoad loadSdlModuleFrom(const std::vector<std::filesystem::path>& places) {
  return loadModuleFrom<SdlModule>(places, kSdlModuleEntry, kSdlModuleInterface);
}

const SdlModuleLoad& sdlModuleLoad() {
  return loadModuleOnce<SdlModule>(kSdlModuleFile, kSdlModuleEntry, kSdlModuleInterface);
}

const SdlModule* sdlModule() {
  return sdlModuleLoad().module;
}

std::string sdlModuleProblem() {
  // Does not go through sdlModuleLoad(), which would load the module merely to answer.
  return moduleLoadProblem<SdlModule>();
}

}  // namespace tallywick
