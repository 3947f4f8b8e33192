// --history and --history-csv: the kept history read and printed, without the
// drill, the terminal's set-up or the sound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The text as it may go to a terminal: every control character, which a
// terminal would obey (a title changed, the screen cleared), shown as a
// visible escape (\x1b, \u009b); line ends stay. A pipe gets the text exact.
std::string visibleOnATerminal(std::string_view text);

}  // namespace tallywick
