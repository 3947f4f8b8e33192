// --import-csv FILE...: a history exported elsewhere (by the page, or by
// --history-csv on another computer) merged into this computer's, so that a
// child who drills on two devices has one history.
#pragma once

#include <string>
#include <vector>

#include "history/history_path.hpp"
#include "program/history_commands.hpp"

namespace tallywick {

// Every file read, each answer kept once (the same answer from two files, or
// imported twice, is kept once), one line for each file on standard output
// with its rows taken and skipped and why, as the page's Import says them.
// A file that cannot be read or is not a history is said on standard error,
// status 1, and nothing of any file is written; so is a history that cannot be
// written.
HistoryOutput importCsvCommand(const std::vector<std::string>& files, const HistoryPath& where);

}  // namespace tallywick
