// --history and --history-csv: the kept history read and printed, without the
// drill, the terminal's set-up or the sound.
#pragma once

#include <cstdint>
#include <string>

#include "history/history_path.hpp"
#include "program/command_line.hpp"

namespace tallywick {

struct HistoryOutput {
  std::string text;     // for standard output
  std::string message;  // one line for standard error, or empty
  int status = 0;
};

// `now`: seconds since 1970 UTC, for the summary's last 7 and 30 days.
HistoryOutput historyCommandOutput(HistoryCommand command, const std::string& child, const HistoryPath& where,
                                   std::int64_t now);

}  // namespace tallywick
