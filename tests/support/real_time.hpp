// Helpers for the few tests that must run in real time: the sound device
// opens on a thread of its own and writes files of its own.
#pragma once

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace tallywick::testing {

// Polls `done` until it holds or `limit` has passed; false when it never held.
template <typename Done>
bool waitUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Destroys `owner` on a thread of its own; false when that has not returned
// within `limit` (the thread is then left behind, blocked). For the ends
// that must not wait on a device or a server that never answers.
template <typename T>
bool endsPromptly(std::unique_ptr<T> owner, std::chrono::milliseconds limit = std::chrono::seconds(1)) {
  const auto ended = std::make_shared<std::atomic<bool>>(false);
  std::thread([ending = std::move(owner), ended]() mutable {
    ending.reset();
    ended->store(true);
  }).detach();
  return waitUntil([&] { return ended->load(); }, limit);
}

// A new, empty folder under the system's temporary folder.
inline std::filesystem::path scratchFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  return pattern;
}

}  // namespace tallywick::testing
