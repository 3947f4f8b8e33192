// SDL's subsystem start and stop keep counts that are not safe to touch from
// two threads at once. The sound opens on a thread of its own while a window
// may start SDL's video on the main thread, so every SDL_InitSubSystem,
// SDL_QuitSubSystem and SDL_Quit of the program holds this lock.
//
// The sound's start of SDL's audio holds it too, and a sound server that
// accepts and never answers keeps that start from returning, lock held.
// Whatever stops SDL as the program ends takes it with sdlInitLockWithin, so
// such a server cannot hold the end.
#pragma once

#include <chrono>
#include <mutex>

namespace tallywick {

std::mutex& sdlInitLock();

// The lock if it comes free within `limit`; a lock that owns nothing if not.
std::unique_lock<std::mutex> sdlInitLockWithin(std::chrono::milliseconds limit);

}  // namespace tallywick
