/*
 * Lists the paths where a module may lie and tries them in turn until one yields a usable module.
 * Each existing file goes through the same steps: file check, dlopen, entry call, interface
 * comparison. The entry call and the interface read come in as function pointers, so this code
 * needs no module's struct type.
 */
#include "modules/module_loader.hpp"

#include <dlfcn.h>

#include <system_error>
#include <utility>

#include "modules/module_file_check.hpp"

namespace tallywick {

std::vector<std::filesystem::path> modulePlaces(const char* file) {
  std::vector<std::filesystem::path> places;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the link's target only the installed place is left to try.
  if (!error) {
    places.push_back(program.parent_path() / file);
    places.push_back(program.parent_path() / TALLYWICK_MODULE_FROM_PROGRAM / file);
  }
  places.push_back(std::filesystem::path(TALLYWICK_MODULE_INSTALLED) / file);
  return places;
}

namespace {

// The module at `place`, or why it cannot be used.
UntypedModuleLoad loadFrom(const std::filesystem::path& place, const char* entryName, int interface,
                           ModuleEntryCall call, ModuleInterfaceOf interfaceOf) {
  // Checked before dlopen, which maps the file and runs its initialisers: touching a mapped page
  // past a short file's end raises SIGBUS.
  if (const std::string fault = moduleFileFault(place); !fault.empty()) return {nullptr, place.string() + " " + fault};
  // RTLD_NOW makes an unresolved function fail here, with a message, rather than at its first
  // call.
  void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    return {nullptr, why != nullptr ? why : place.string() + " does not load"};
  }
  void* symbol = dlsym(library, entryName);
  const void* module = symbol != nullptr ? call(symbol) : nullptr;
  // A missing symbol and an entry that returned null end alike.
  if (module == nullptr) {
    dlclose(library);
    return {nullptr, place.string() + " has no " + entryName};
  }
  // The interface comes first in every version of a module's struct, so
  // reading it is safe whatever build the module is from; nothing else of it is.
  if (const int found = interfaceOf(module); found != interface) {
    dlclose(library);
    return {nullptr, place.string() + " is of interface " + std::to_string(found) + ", this program needs " +
                         std::to_string(interface) + " (a module left from another build)"};
  }
  return {module, {}};
}

}  // namespace

UntypedModuleLoad loadUntypedModuleFrom(const std::vector<std::filesystem::path>& places, const char* entryName,
                                        int interface, ModuleEntryCall call, ModuleInterfaceOf interfaceOf) {
  UntypedModuleLoad first;
  for (const std::filesystem::path& place : places) {
    std::error_code error;
    // A place that cannot be examined counts as absent and leaves no problem.
    if (!std::filesystem::exists(place, error)) continue;
    UntypedModuleLoad load = loadFrom(place, entryName, interface, call, interfaceOf);
    if (load.module != nullptr) return load;
    if (first.problem.empty()) first = std::move(load);
  }
  return first;
}

}  // namespace tallywick
