#include "history/history_path.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tallywick {

namespace {

constexpr const char* kFileInFolder = "/tallywick/history.sqlite3";

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

HistoryPath historyPathFrom(const std::optional<std::string>& xdgStateHome, const std::optional<std::string>& home) {
  // A relative value would put the history wherever the program happened to
  // be started: the rules say to ignore it.
  if (xdgStateHome && xdgStateHome->starts_with('/')) return {*xdgStateHome + kFileInFolder, {}};
  if (home && home->starts_with('/')) return {*home + "/.local/state" + kFileInFolder, {}};
  return {{}, "neither XDG_STATE_HOME nor HOME names an absolute folder"};
}

HistoryPath historyPathOfEnvironment() {
  return historyPathFrom(variable("XDG_STATE_HOME"), variable("HOME"));
}

std::string makeFoldersFor(const std::string& file) {
  const std::size_t last = file.find_last_of('/');
  if (last == std::string::npos || last == 0) return {};
  const std::string folder = file.substr(0, last);
  for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0) {
      const int error = errno;
      struct stat status {};
      if (error == EEXIST && ::stat(part.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        // there already
      } else if (error == EEXIST || error == ENOTDIR) {
        return part + " is not a folder";
      } else {
        return "cannot make the folder " + part + ": " + std::strerror(error);
      }
    }
    if (at == std::string::npos) break;
  }
  return {};
}

}  // namespace tallywick
