#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "console/sdl/module_file_check.hpp"
#include "console/sound/alsa_module.hpp"

namespace tallywick {

namespace {

struct AlsaModuleLoad {
  const AlsaModule* module = nullptr;
  std::string problem;  // why a module that was there could not be used
};

// The SDL module's places: both modules are installed side by side.
std::vector<std::filesystem::path> modulePlaces() {
  std::vector<std::filesystem::path> places;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back(program.parent_path() / kAlsaModuleFile);  // a build tree
    places.push_back(program.parent_path() / TALLYWICK_MODULE_FROM_PROGRAM / kAlsaModuleFile);
  }
  places.push_back(std::filesystem::path(TALLYWICK_MODULE_INSTALLED) / kAlsaModuleFile);
  return places;
}

AlsaModuleLoad loadFrom(const std::filesystem::path& place) {
  if (const std::string fault = moduleFileFault(place); !fault.empty()) return {nullptr, place.string() + " " + fault};
  void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    return {nullptr, why != nullptr ? why : place.string() + " does not load"};
  }
  using Entry = const AlsaModule* (*)();
  void* symbol = dlsym(library, kAlsaModuleEntry);
  Entry entry = nullptr;
  if (symbol != nullptr) std::memcpy(&entry, &symbol, sizeof entry);
  const AlsaModule* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr) {
    dlclose(library);
    return {nullptr, place.string() + " has no " + kAlsaModuleEntry};
  }
  // The interface comes first in every version, so reading it is safe.
  if (const int interface = module->interface; interface != kAlsaModuleInterface) {
    dlclose(library);
    return {nullptr, place.string() + " is of interface " + std::to_string(interface) + ", this program needs " +
                         std::to_string(kAlsaModuleInterface) + " (a module left from another build)"};
  }
  return {module, {}};
}

AlsaModuleLoad loadModule() {
  for (const std::filesystem::path& place : modulePlaces()) {
    std::error_code error;
    // The first place found is the one meant.
    if (std::filesystem::exists(place, error)) return loadFrom(place);
  }
  return {};
}

// Set once the one load has finished, so the end can ask for its problem
// without waiting for a load under way, or starting one.
std::atomic<const AlsaModuleLoad*>& finishedLoad() {
  static std::atomic<const AlsaModuleLoad*> finished{nullptr};
  return finished;
}

const AlsaModuleLoad& alsaModuleLoad() {
  static const AlsaModuleLoad load = loadModule();
  finishedLoad().store(&load);
  return load;
}

}  // namespace

const AlsaModule* alsaModule() {
  return alsaModuleLoad().module;
}

std::string alsaModuleProblem() {
  const AlsaModuleLoad* load = finishedLoad().load();
  return load != nullptr ? load->problem : std::string();
}

}  // namespace tallywick
