#include "program/history_commands.hpp"

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <optional>
#include <utility>

#include "history/history_csv.hpp"
#include "history/history_store.hpp"
#include "history/history_summary.hpp"
#include "mastery/fact_model.hpp"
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

// The table, written sheet by sheet as they are read; the summary and the
// map of the facts, made as the answers pass, after the last sheet.
class TableWriter {
 public:
  TableWriter(const std::string& child, std::int64_t now, const TextSink& out) : child_(child), out_(out) {
    summary_.nowSeconds = now;
  }

  void sheet(const KeptSheet& sheet) {
    if (!anySheet_) out_("Sheets of " + child_ + ", oldest first:\n\n" + historyTableHeader());
    anySheet_ = true;
    out_(historyTableLine(sheet));
    addSheetToSummary(summary_, sheet);
  }
  void answer(const KeptAnswer& answer) {
    addAnswerToSummary(summary_, answer);
    addKeptAnswer(facts_, answer);
  }
  void end() {
    if (!anySheet_) {
      out_(noHistorySentence(child_) + "\n");
      return;
    }
    out_("\n" + historySummaryText(summaryOf(summary_)) + "\n" +
         mastery::masteryTextMap(mastery::masteryOfSummaries(facts_)));
  }

 private:
  const std::string& child_;
  HistorySummaryFold summary_;
  FactSummaries facts_;
  const TextSink& out_;
  bool anySheet_ = false;
};

// Streams the child's history to `visit`; nothing when there is no file.
std::optional<LeftOut> streamHistory(const HistoryPath& where, const std::string& child, const HistoryVisit& visit) {
  if (where.file.empty() || (::access(where.file.c_str(), F_OK) != 0 && errno == ENOENT)) return std::nullopt;
  HistoryStore store(where.file, StoreOpening{.create = false});
  return store.readHistory(child, visit);
}

HistoryOutput writeTable(const std::string& child, const HistoryPath& where, std::int64_t now, const TextSink& out) {
  TableWriter table(child, now, out);
  const std::optional<LeftOut> leftOut = streamHistory(
      where, child,
      {.sheet = [&](const KeptSheet& s) { table.sheet(s); }, .answer = [&](const KeptAnswer& a) { table.answer(a); }});
  table.end();
  return HistoryOutput{{}, leftOut ? leftOutSentence(*leftOut) : std::string(), 0};
}

HistoryOutput writeCsv(const std::string& child, const HistoryPath& where, const TextSink& out) {
  // The header alone is still a CSV a spreadsheet opens; the sentence goes
  // beside it, where a pipe does not take it for a row.
  // Written once the file has been opened, so that a file that cannot be
  // read prints nothing.
  bool anyAnswer = false;
  const std::optional<LeftOut> leftOut =
      streamHistory(where, child, {.sheet = nullptr, .answer = [&](const KeptAnswer& a) {
                                     if (!anyAnswer) out(historyCsvHeader());
                                     anyAnswer = true;
                                     out(historyCsvRow(a));
                                   }});
  if (!anyAnswer) out(historyCsvHeader());
  HistoryOutput done{{}, leftOut ? leftOutSentence(*leftOut) : std::string(), 0};
  if (!anyAnswer && done.message.empty()) done.message = noHistorySentence(child);
  return done;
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

HistoryOutput writeHistoryCommand(HistoryCommand command, const std::string& child, const HistoryPath& where,
                                  std::int64_t now, const TextSink& out) {
  // Whatever a file holds, a reading command ends with one line and a status,
  // never with an exception the user would see as a crash.
  try {
    return command == HistoryCommand::Csv ? writeCsv(child, where, out) : writeTable(child, where, now, out);
  } catch (const std::exception& e) {
    return HistoryOutput{
        {}, "the history cannot be read: " + std::string(e.what()) + " (" + where.file + ")", kExitHistoryUnreadable};
  }
}

HistoryOutput historyCommandOutput(HistoryCommand command, const std::string& child, const HistoryPath& where,
                                   std::int64_t now) {
  std::string text;
  HistoryOutput out =
      writeHistoryCommand(command, child, where, now, [&text](std::string_view piece) { text += piece; });
  // A reading that failed prints nothing of what it had read.
  if (out.status == 0) out.text = std::move(text);
  return out;
}

}  // namespace tallywick
