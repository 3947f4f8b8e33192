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

}  // namespace

HistoryOutput historyCommandOutput(HistoryCommand command, const std::string& child, const HistoryPath& where,
                                   std::int64_t now) {
  HistoryOutput out;
  std::optional<ChildHistory> history;
  if (!where.file.empty()) {
    try {
      history = readChildHistory(where.file, child);
    } catch (const std::exception& e) {
      out.message = "the history cannot be read: " + std::string(e.what()) + " (" + where.file + ")";
      out.status = kExitHistoryUnreadable;
      return out;
    }
  }
  const bool none = !history || history->sheets.empty();
  if (command == HistoryCommand::Csv) {
    // The header alone is still a CSV a spreadsheet opens; the sentence goes
    // beside it, where a pipe does not take it for a row.
    out.text = historyCsv(none ? std::vector<KeptAnswer>{} : history->answers);
    if (none) out.message = noHistorySentence(child);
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

}  // namespace tallywick
