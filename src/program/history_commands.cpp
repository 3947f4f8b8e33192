#include "program/history_commands.hpp"

#include <exception>

#include "history/history_csv.hpp"
#include "history/history_store.hpp"
#include "history/history_summary.hpp"
#include "mastery/text_map.hpp"

namespace tallywick {

namespace {

// A history that exists but cannot be read is a failure the caller must see,
// like any file it was asked to read.
constexpr int kExitHistoryUnreadable = 1;

std::string noHistorySentence(const std::string& child) {
  return "No history is kept for " + child + " yet.";
}

// The rows a reading skipped, said in one line beside what was printed.
std::string leftOutSentence(const LeftOut& leftOut) {
  if (leftOut.rows == 0) return {};
  return std::to_string(leftOut.rows) + (leftOut.rows == 1 ? " row" : " rows") +
         " of the history could not be read and were left out (" + leftOut.firstReason + ")";
}

HistoryOutput outputOf(HistoryCommand command, const std::string& child, const ChildHistory* history,
                       std::int64_t now) {
  HistoryOutput out;
  const bool none = history == nullptr || history->sheets.empty();
  if (history != nullptr) out.message = leftOutSentence(history->leftOut);
  if (command == HistoryCommand::Csv) {
    // The header alone is still a CSV a spreadsheet opens; the sentence goes
    // beside it, where a pipe does not take it for a row.
    out.text = historyCsv(none ? std::vector<KeptAnswer>{} : history->answers);
    if (none && out.message.empty()) out.message = noHistorySentence(child);
    return out;
  }
  if (none) {
    out.text = noHistorySentence(child) + "\n";
    return out;
  }
  out.text = "Sheets of " + child + ", oldest first:\n\n";
  out.text += historyTableText(history->sheets);
  out.text += "\n";
  out.text += historySummaryText(summarizeHistory(history->sheets, history->answers, now));
  out.text += "\n" + mastery::masteryTextMap(mastery::masteryOf(history->answers));
  return out;
}

}  // namespace

HistoryOutput historyCommandOutput(HistoryCommand command, const std::string& child, const HistoryPath& where,
                                   std::int64_t now) {
  // Whatever a file holds, a reading command ends with one line and a status,
  // never with an exception the user would see as a crash.
  try {
    std::optional<ChildHistory> history;
    if (!where.file.empty()) history = readChildHistory(where.file, child);
    return outputOf(command, child, history ? &*history : nullptr, now);
  } catch (const std::exception& e) {
    return HistoryOutput{
        {}, "the history cannot be read: " + std::string(e.what()) + " (" + where.file + ")", kExitHistoryUnreadable};
  }
}

}  // namespace tallywick
