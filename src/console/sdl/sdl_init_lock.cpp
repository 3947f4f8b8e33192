#include "console/sdl/sdl_init_lock.hpp"

namespace tallywick {

std::mutex& sdlInitLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace tallywick
