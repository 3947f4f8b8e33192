// A folder of a test's own, for the files a test has written and looks at.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace tallywick::testing {

// Under GoogleTest's temporary folder, named for `prefix`, the process and a
// count, so that tests run side by side never share one; emptied and removed
// again at the end.
struct ScratchFolder {
  explicit ScratchFolder(const std::string& prefix) {
    static int made = 0;
    path = std::filesystem::path(::testing::TempDir()) /
           (prefix + std::to_string(::getpid()) + "_" + std::to_string(++made));
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The names of what the folder holds, so a test can see that nothing else
  // was left behind.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path))
      found.insert(entry.path().filename().string());
    return found;
  }
  std::filesystem::path path;
};

}  // namespace tallywick::testing
