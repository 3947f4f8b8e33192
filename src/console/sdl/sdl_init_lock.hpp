// SDL's subsystem start and stop keep counts that are not safe to touch from
// two threads at once. The sound opens on a thread of its own while a window
// may start SDL's video on the main thread, so every SDL_InitSubSystem,
// SDL_QuitSubSystem and SDL_Quit of the program holds this lock.
#pragma once

#include <mutex>

namespace tallywick {

std::mutex& sdlInitLock();

}  // namespace tallywick
