// The one way the program loads a module of its own (the SDL half, the
// terminal's sound, the drawing of printed pages): where it looks, the check
// of the file, dlopen, the entry and its interface version, and why a module
// that was there could not be used.
#pragma once

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tallywick {

// Where `file` is looked for, in order: next to the program (a build tree),
// from the program to the library folder (a package, or an install under
// another prefix than the one configured), then where it is installed. Never
// the current folder or a place the environment names.
std::vector<std::filesystem::path> modulePlaces(const char* file);

// What the module's entry returned, untyped; a module's struct starts with its
// interface version in every version of it, and `interfaceOf` reads that.
struct UntypedModuleLoad {
  const void* module = nullptr;
  // Why a module that was there could not be used ("/x/tallywick-sdl.so is
  // cut short (...)"); empty when one loaded or none was found.
  std::string problem = {};
};

// Calls the entry found at `symbol` with its own type.
using ModuleEntryCall = const void* (*)(void* symbol);
using ModuleInterfaceOf = int (*)(const void* module);

// The first of `places` that loads; refused, and left unloaded, is a file cut
// short, one without the entry `entryName`, and one whose interface is not
// `interface`. When none loads, the problem is the first place found's: it is
// the one meant, later ones are fallbacks. A module loaded is never unloaded.
UntypedModuleLoad loadUntypedModuleFrom(const std::vector<std::filesystem::path>& places, const char* entryName,
                                        int interface, ModuleEntryCall call, ModuleInterfaceOf interfaceOf);

template <typename Module>
struct ModuleLoad {
  const Module* module = nullptr;
  std::string problem = {};
};

// loadUntypedModuleFrom for a module whose entry is `const Module* entry()`.
template <typename Module>
ModuleLoad<Module> loadModuleFrom(const std::vector<std::filesystem::path>& places, const char* entryName,
                                  int interface) {
  const ModuleEntryCall call = [](void* symbol) -> const void* {
    using Entry = const Module* (*)();
    Entry entry = nullptr;
    // A function's address comes from dlsym as data; copying it is the
    // conversion that every compiler defines.
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry();
  };
  const ModuleInterfaceOf interfaceOf = [](const void* module) {
    return static_cast<const Module*>(module)->interface;
  };
  UntypedModuleLoad load = loadUntypedModuleFrom(places, entryName, interface, call, interfaceOf);
  return {static_cast<const Module*>(load.module), std::move(load.problem)};
}

// Set once, when the one load of Module has finished: the end asks for its
// problem without waiting for a load still under way, or starting one.
template <typename Module>
std::atomic<const ModuleLoad<Module>*>& finishedModuleLoad() {
  static std::atomic<const ModuleLoad<Module>*> finished{nullptr};
  return finished;
}

// Loads Module on the first call, from any thread, from modulePlaces(file);
// later calls give the same load.
template <typename Module>
const ModuleLoad<Module>& loadModuleOnce(const char* file, const char* entryName, int interface) {
  static const ModuleLoad<Module> load = loadModuleFrom<Module>(modulePlaces(file), entryName, interface);
  finishedModuleLoad<Module>().store(&load);
  return load;
}

// The problem of a load of Module that has been tried; empty while none has
// been, so asking never loads the module.
template <typename Module>
std::string moduleLoadProblem() {
  const ModuleLoad<Module>* load = finishedModuleLoad<Module>().load();
  return load != nullptr ? load->problem : std::string();
}

}  // namespace tallywick
