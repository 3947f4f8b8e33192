/*
 * Candidate paths are tried in order, and the first library that loads, exports the entry and
 * reports the expected interface number wins. A candidate that fails is skipped silently, so
 * callers see only a null pointer. The outcome is kept for the life of the process.
 */
#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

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

const SdlModule* loadFrom(const std::filesystem::path& place) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(place, error)) return nullptr;
  // RTLD_NOW makes an unresolved function fail here, where the next place can still be tried, not
  // at a later call.
  void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  using Entry = const SdlModule* (*)();
  void* symbol = dlsym(library, kSdlModuleEntry);
  Entry entry = nullptr;
  if (symbol != nullptr) std::memcpy(&entry, &symbol, sizeof entry);
  const SdlModule* module = entry != nullptr ? entry() : nullptr;
  // Checked before the function pointers are used, as another build may lay them out differently.
  if (module == nullptr || module->interface != kSdlModuleInterface) {
    dlclose(library);
    return nullptr;
  }
  // The library stays mapped because the result points into its static data.
  return module;
}

const SdlModule* loadModule() {
  for (const std::filesystem::path& place : modulePlaces()) {
    if (const SdlModule* module = loadFrom(place)) return module;
  }
  return nullptr;
}

}  // namespace

const SdlModule* sdlModule() {
  // A failure is kept too: later calls return null without searching again.
  static const SdlModule* const module = loadModule();
  return module;
}

}  // namespace tallywick
