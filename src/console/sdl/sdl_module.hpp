// The program's SDL half, in a module of its own (tallywick-sdl.so): the
// window and the audio device. The program loads it only when a window opens
// or a note is to play, so that a start in the terminal maps neither SDL2 nor
// the many libraries under it, and the title shows at once.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/audio_device.hpp"
#include "console/ports.hpp"
#include "modules/module_loader.hpp"

namespace tallywick {

// Changes whenever SdlModule does, so a module left from another build is
// refused rather than called wrongly.
inline constexpr int kSdlModuleInterface = 2;

// No exception crosses between the module and the program: each links its own
// copy of the C++ library, whose counts of exceptions under way are its own.
struct SdlModule {
  int interface = kSdlModuleInterface;
  // None, and the reason in `whyNot`, when the window cannot open.
  std::unique_ptr<FrontEnd> (*openWindowFrontEnd)(std::string& whyNot) = nullptr;
  std::unique_ptr<AudioDevice> (*openAudioDevice)(SampleSource& source) = nullptr;
};

// The module's one exported name.
inline constexpr const char* kSdlModuleEntry = "tallywick_sdl_module";
inline constexpr const char* kSdlModuleFile = "tallywick-sdl.so";

// Loads the module on the first call, from any thread: from next to the
// program (a build tree), then from where it is installed. Never from the
// current folder or a place the environment names. None when it is not there
// or does not load (SDL2 missing); it is never unloaded.
const SdlModule* sdlModule();

// What came of looking for the module: the module, or why one that was there
// could not be used.
using SdlModuleLoad = ModuleLoad<SdlModule>;

// The first call loads, as sdlModule() does.
const SdlModuleLoad& sdlModuleLoad();
// The problem of a load that has been tried; empty while none has been (a
// run without a window or a note), so asking never loads SDL.
std::string sdlModuleProblem();
// The first of `places` that loads, as loadModuleFrom says.
SdlModuleLoad loadSdlModuleFrom(const std::vector<std::filesystem::path>& places);

}  // namespace tallywick
