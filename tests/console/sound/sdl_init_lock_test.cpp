// The SDL start-up lock taken with a limit, as the end takes it: a holder
// that never lets go (a start stuck on a silent sound server) cannot keep the
// end waiting, and a holder that lets go soon does not make it skip the lock.
#include "console/sdl/sdl_init_lock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tallywick::testing {
namespace {

using namespace std::chrono_literals;

TEST(SdlInitLock, HeldForEverIsNotWaitedFor) {
  std::atomic<bool> release{false};
  std::atomic<bool> held{false};
  std::thread holder([&] {
    const std::lock_guard<std::mutex> lock(sdlInitLock());
    held = true;
    while (!release)
      std::this_thread::sleep_for(1ms);
  });
  while (!held)
    std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(sdlInitLockWithin(20ms).owns_lock());
  release = true;
  holder.join();
  EXPECT_TRUE(sdlInitLockWithin(20ms).owns_lock());
}

TEST(SdlInitLock, LetGoSoonIsTaken) {
  std::atomic<bool> held{false};
  std::thread holder([&] {
    const std::lock_guard<std::mutex> lock(sdlInitLock());
    held = true;
    std::this_thread::sleep_for(5ms);
  });
  while (!held)
    std::this_thread::sleep_for(1ms);
  const std::unique_lock<std::mutex> lock = sdlInitLockWithin(10s);
  EXPECT_TRUE(lock.owns_lock());
  holder.join();
}

}  // namespace
}  // namespace tallywick::testing
