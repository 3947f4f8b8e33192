#include "program/history_commands.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "console/ascii.hpp"
#include "history/child_name.hpp"
#include "history/history_csv.hpp"
#include "history/history_store.hpp"
#include "history/history_summary.hpp"
#include "history/time_stamp.hpp"
#include "mastery/fact_model.hpp"
#include "mastery/text_map.hpp"

namespace tallywick {

namespace {

// A history that exists but cannot be read is a failure the caller must see,
// like any file it was asked to read.
constexpr int kExitHistoryUnreadable = 1;
// So is a child of whom nothing is kept: a name mistyped must not look like
// a history that was lost.
constexpr int kExitNoSuchChild = 1;

// The one child without a name of its own is called so wherever it is named.
std::string shownName(const std::string& child) {
  return child == kDefaultChild ? std::string(kNoNameChild) : child;
}

// A name as two names that differ only in case or spaces share it.
std::string foldedName(const std::string& name) {
  std::string folded;
  for (const char c : name)
    if (c != ' ') folded += asciiLowercase(c);
  return folded;
}

// How many bytes must change to make one text the other (Levenshtein).
std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j)
    row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The kept names, closest to `child` first: one that differs only in case or
// spaces, then by how little differs, then by name.
std::vector<std::string> closestFirst(std::vector<KeptChild> kept, const std::string& child) {
  const std::string folded = foldedName(child);
  const auto key = [&](const KeptChild& k) {
    const std::string other = foldedName(k.name);
    return std::make_tuple(other == folded ? 0 : 1, editDistance(other, folded), k.name);
  };
  std::sort(kept.begin(), kept.end(), [&](const KeptChild& a, const KeptChild& b) { return key(a) < key(b); });
  std::vector<std::string> names;
  for (const KeptChild& k : kept)
    names.push_back(shownName(k.name));
  return names;
}

std::string noHistorySentence(const std::string& child) {
  return "No history is kept for " + shownName(child) + " yet.";
}

// A sentence for a child not kept, given the children that are.
std::string notKeptSentence(const std::vector<KeptChild>& kept, const std::string& child) {
  if (kept.empty()) return noHistorySentence(child) + " No child's history is kept yet.";
  const std::vector<std::string> names = closestFirst(kept, child);
  std::string sentence = "No history is kept for " + shownName(child) + ".";
  const auto same = std::find_if(kept.begin(), kept.end(),
                                 [&](const KeptChild& k) { return foldedName(k.name) == foldedName(child); });
  if (same != kept.end()) sentence += " Did you mean " + shownName(same->name) + "?";
  sentence += names.size() == 1 ? " The child kept: " : " The children kept: ";
  for (std::size_t at = 0; at < names.size(); ++at)
    sentence += (at == 0 ? "" : ", ") + names[at];
  return sentence + ".";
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

  // A sheet's line waits for its answers, which say what was practised.
  void sheet(const KeptSheet& sheet) {
    flush();
    if (!anySheet_) out_("Sheets of " + shownName(child_) + ", oldest first:\n\n" + historyTableHeader());
    anySheet_ = true;
    pending_ = sheet;
    practised_ = 0;
    addSheetToSummary(summary_, sheet);
  }
  void answer(const KeptAnswer& answer) {
    practised_ += answer.practice ? 1 : 0;
    addAnswerToSummary(summary_, answer);
    addKeptAnswer(facts_, answer);
  }
  bool anySheet() const { return anySheet_; }
  void end() {
    flush();
    if (!anySheet_) return;
    out_("\n" + historySummaryText(summaryOf(summary_)) + "\n" +
         mastery::masteryTextMap(mastery::masteryOfSummaries(facts_)));
  }

 private:
  const std::string& child_;
  HistorySummaryFold summary_;
  FactSummaries facts_;
  const TextSink& out_;
  bool anySheet_ = false;
  std::optional<KeptSheet> pending_;
  int practised_ = 0;

  void flush() {
    if (pending_) out_(historyTableLine(*pending_, practised_));
    pending_.reset();
  }
};

// Streams the child's history to `visit`; nothing when there is no file.
std::optional<LeftOut> streamHistory(const HistoryPath& where, const std::string& child, const HistoryVisit& visit) {
  if (where.file.empty() || (::access(where.file.c_str(), F_OK) != 0 && errno == ENOENT)) return std::nullopt;
  HistoryStore store(where.file, StoreOpening{.create = false});
  return store.readHistory(child, visit);
}

// A child with nothing to print: status 1 and the sentence that names the
// children kept.
HistoryOutput notKept(const HistoryPath& where, const std::string& child, const std::optional<LeftOut>& leftOut) {
  // Kept, but nothing of it could be read: that is what is said.
  if (leftOut && leftOut->rows > 0) return HistoryOutput{{}, leftOutSentence(*leftOut), kExitHistoryUnreadable};
  return HistoryOutput{{}, childNotKeptSentence(where, child).value_or(noHistorySentence(child)), kExitNoSuchChild};
}

HistoryOutput writeTable(const std::string& child, const HistoryPath& where, std::int64_t now, const TextSink& out) {
  TableWriter table(child, now, out);
  const std::optional<LeftOut> leftOut = streamHistory(
      where, child,
      {.sheet = [&](const KeptSheet& s) { table.sheet(s); }, .answer = [&](const KeptAnswer& a) { table.answer(a); }});
  if (!table.anySheet()) return notKept(where, child, leftOut);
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
  if (!anyAnswer) return notKept(where, child, leftOut);
  return HistoryOutput{{}, leftOut ? leftOutSentence(*leftOut) : std::string(), 0};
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

std::optional<std::string> childNotKeptSentence(const HistoryPath& where, const std::string& child) {
  std::vector<KeptChild> kept;
  try {
    if (!where.file.empty()) kept = readChildren(where.file).value_or(std::vector<KeptChild>{});
  } catch (const std::exception&) {
    // A file that cannot be read is said by the reading itself.
  }
  if (std::any_of(kept.begin(), kept.end(), [&](const KeptChild& k) { return k.name == child; })) return std::nullopt;
  return notKeptSentence(kept, child);
}

HistoryOutput childrenCommandOutput(const HistoryPath& where) {
  try {
    LeftOut leftOut;
    const std::vector<KeptChild> kept = where.file.empty()
                                            ? std::vector<KeptChild>{}
                                            : readChildren(where.file, &leftOut).value_or(std::vector<KeptChild>{});
    HistoryOutput out{{}, leftOutSentence(leftOut), 0};
    if (kept.empty()) {
      out.text = "No child's history is kept yet.\n";
      return out;
    }
    out.text = "Children kept, with their sheets and last day:\n";
    for (const KeptChild& child : kept) {
      out.text += "  " + shownName(child.name) + ": " + std::to_string(child.sheets) +
                  (child.sheets == 1 ? " sheet" : " sheets") + ", last on " +
                  std::string(dateOfTimeStamp(child.lastStarted)) + "\n";
    }
    return out;
  } catch (const std::exception& e) {
    return HistoryOutput{
        {}, "the history cannot be read: " + std::string(e.what()) + " (" + where.file + ")", kExitHistoryUnreadable};
  }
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
