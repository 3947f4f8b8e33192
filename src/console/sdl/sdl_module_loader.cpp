#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "console/sdl/module_file_check.hpp"
#include "console/sdl/sdl_module.hpp"

namespace tallywick {

namespace {

std::vector<std::filesystem::path> modulePlaces() {
  std::vector<std::filesystem::path> places;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back(program.parent_path() / kSdlModuleFile);  // a build tree
    // Installed under a prefix other than the one built for (a package).
    places.push_back(program.parent_path() / TALLYWICK_SDL_MODULE_FROM_PROGRAM / kSdlModuleFile);
  }
  places.push_back(std::filesystem::path(TALLYWICK_SDL_MODULE_INSTALLED) / kSdlModuleFile);
  return places;
}

// The module at `place`, or why it cannot be used.
SdlModuleLoad loadFrom(const std::filesystem::path& place) {
  if (const std::string fault = moduleFileFault(place); !fault.empty()) return {nullptr, place.string() + " " + fault};
  void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    return {nullptr, why != nullptr ? why : place.string() + " does not load"};
  }
  using Entry = const SdlModule* (*)();
  void* symbol = dlsym(library, kSdlModuleEntry);
  Entry entry = nullptr;
  if (symbol != nullptr) std::memcpy(&entry, &symbol, sizeof entry);
  const SdlModule* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr) {
    dlclose(library);
    return {nullptr, place.string() + " has no " + kSdlModuleEntry};
  }
  // The interface comes first in every version of SdlModule, so reading it
  // is safe whatever build the module is from; nothing else of it is.
  if (const int interface = module->interface; interface != kSdlModuleInterface) {
    dlclose(library);
    return {nullptr, place.string() + " is of interface " + std::to_string(interface) + ", this program needs " +
                         std::to_string(kSdlModuleInterface) + " (a module left from another build)"};
  }
  return {module, {}};
}

// Set once, when the one load has finished: the end asks for its problem
// without waiting for a load still under way, or starting one.
std::atomic<const SdlModuleLoad*>& finishedLoad() {
  static std::atomic<const SdlModuleLoad*> finished{nullptr};
  return finished;
}

}  // namespace

SdlModuleLoad loadSdlModuleFrom(const std::vector<std::filesystem::path>& places) {
  SdlModuleLoad first;
  for (const std::filesystem::path& place : places) {
    std::error_code error;
    if (!std::filesystem::exists(place, error)) continue;
    SdlModuleLoad load = loadFrom(place);
    if (load.module != nullptr) return load;
    // The first place found is the one meant; later ones are fallbacks.
    if (first.problem.empty()) first = std::move(load);
  }
  return first;
}

const SdlModuleLoad& sdlModuleLoad() {
  static const SdlModuleLoad load = loadSdlModuleFrom(modulePlaces());
  finishedLoad().store(&load);
  return load;
}

const SdlModule* sdlModule() {
  return sdlModuleLoad().module;
}

std::string sdlModuleProblem() {
  const SdlModuleLoad* load = finishedLoad().load();
  return load != nullptr ? load->problem : std::string();
}

}  // namespace tallywick
