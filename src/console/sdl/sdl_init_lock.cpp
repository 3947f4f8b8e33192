#include "console/sdl/sdl_init_lock.hpp"

#include <thread>

namespace tallywick {

std::mutex& sdlInitLock() {
  static std::mutex lock;
  return lock;
}

// Taken at most once, at the end: looking again every millisecond costs
// nothing there, and keeps the lock a plain mutex for everyone else.
std::unique_lock<std::mutex> sdlInitLockWithin(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock<std::mutex> lock(sdlInitLock(), std::try_to_lock);
  while (!lock.owns_lock() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.try_lock();
  }
  return lock;
}

}  // namespace tallywick
