// --history and --history-csv: the kept history read and printed, without the
// drill, the terminal's set-up or the sound.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

// What the output calls the child kept when no --child is given.
inline constexpr std::string_view kNoNameChild = "the child with no name";

// --children: the children kept, each with their sheets and last day.
HistoryOutput childrenCommandOutput(const HistoryPath& where);

// For a child of whom nothing is kept: a sentence that says so and names the
// children kept, the closest first (one that differs only in case or spaces
// is suggested). Nothing when the child is kept. The report says it too.
std::optional<std::string> childNotKeptSentence(const HistoryPath& where, const std::string& child);

// Where a command writes what it prints, piece by piece as it reads.
using TextSink = std::function<void(std::string_view)>;

// Streams the output to `out` as the history is read, keeping only what it
// prints (per sheet, per day, per sum): its memory does not grow with the
// history. The result's text is empty. `now`: seconds since 1970 UTC, for
// the summary's last 7 and 30 days.
HistoryOutput writeHistoryCommand(HistoryCommand command, const std::string& child, const HistoryPath& where,
                                  std::int64_t now, const TextSink& out);

// The same, gathered into the result's text.
HistoryOutput historyCommandOutput(HistoryCommand command, const std::string& child, const HistoryPath& where,
                                   std::int64_t now);

// The text as it may go to a terminal: every control character, which a
// terminal would obey (a title changed, the screen cleared), shown as a
// visible escape (\x1b, \u009b); line ends stay. A pipe gets the text exact.
std::string visibleOnATerminal(std::string_view text);

}  // namespace tallywick
