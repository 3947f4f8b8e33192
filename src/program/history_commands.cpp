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

std::string visibleOnATerminal(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const bool lineEnd = byte == '\n' || (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n');
    if ((byte < 0x20 && !lineEnd) || byte == 0x7F) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
      // The C1 controls in UTF-8: a terminal takes U+009B for an escape too.
      const auto code = static_cast<unsigned char>(text[++at]);
      shown += "\\u00";
      shown += kHex[code >> 4];
      shown += kHex[code & 0xF];
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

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
