// Libraries under SDL's audio write their complaints to the terminal, over the
// drill's screen: alsa-lib prints "ALSA lib ..." lines when no sound card can
// be opened, and SDL logs through its own output function. These calls send
// both nowhere.
#pragma once

namespace tallywick {

// Call with sdlInitLock() held, before SDL_InitSubSystem.
void silenceSdlLog();

// Call after SDL_InitSubSystem(SDL_INIT_AUDIO), which loads alsa-lib when
// SDL's ALSA driver is the one chosen. Does nothing if alsa-lib is not loaded:
// the program does not link against it.
void silenceAlsa();

}  // namespace tallywick
