#include "console/sdl/quiet_audio_libraries.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

namespace tallywick {

namespace {

void dropSdlMessage(void*, int, SDL_LogPriority, const char*) {}

// The shape of alsa-lib's error handler: file, line, function, error number,
// then a printf format and its arguments.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void silenceSdlLog() {
  SDL_LogSetOutputFunction(&dropSdlMessage, nullptr);
}

void silenceAlsa() {
  // RTLD_NOLOAD: reach the copy SDL already loaded, or nothing.
  void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return;
  void* symbol = dlsym(library, "snd_lib_error_set_handler");
  if (symbol != nullptr) {
    AlsaSetErrorHandler setHandler = nullptr;
    std::memcpy(&setHandler, &symbol, sizeof setHandler);
    setHandler(&dropAlsaMessage);
  }
  // Drops only the reference taken here; SDL keeps its own.
  dlclose(library);
}

}  // namespace tallywick
