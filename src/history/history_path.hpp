// Where the program keeps its history: the XDG Base Directory rules for
// state, $XDG_STATE_HOME/tallywick/history.sqlite3, or
// ~/.local/state/tallywick/history.sqlite3 when that is unset, empty or not
// absolute.
#pragma once

#include <optional>
#include <string>

namespace tallywick {

struct HistoryPath {
  std::string file;    // the database, empty when there is none
  std::string reason;  // why there is none
};

// From the two variables' values (nothing when unset).
HistoryPath historyPathFrom(const std::optional<std::string>& xdgStateHome, const std::optional<std::string>& home);
// From the environment of this process.
HistoryPath historyPathOfEnvironment();

// Makes the folder of `file` and the folders above it that are missing, each
// 0700 so that other accounts cannot look in. An empty text when it exists
// or was made, otherwise why not.
std::string makeFoldersFor(const std::string& file);

}  // namespace tallywick
