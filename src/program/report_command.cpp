/*
 * Makes a report in two stages: the answers are first gathered into per-child data and laid out as
 * a document, and only then is the document written to the file. The data comes either from CSV
 * files, folded together with doubles dropped, or from the history store, streamed for one child.
 * Both ways add sheets and answers to the same kind of data as they are read, instead of holding
 * the answers in a list. Helpers throw with a full sentence, which the command prints as its one
 * error line before returning the failing status.
 */
#include "program/report_command.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "history/history_csv.hpp"
#include "history/history_store.hpp"
#include "history/merge_answers.hpp"
#include "paper/render.hpp"
#include "program/history_commands.hpp"
#include "program/run_program.hpp"

namespace tallywick {

namespace {

void sayError(const std::string& line) {
  std::fprintf(stderr, "tallywick: %s\n", line.c_str());
}

std::string quoted(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

// A CSV file open for reading, or the sentence that says why it cannot be.
std::ifstream csvFile(const std::filesystem::path& path) {
  std::error_code error;
  // Tested first because opening a folder as a stream can succeed on some systems and fail only at
  // the first read. The error code keeps the test itself from throwing.
  if (std::filesystem::is_directory(path, error))
    throw std::runtime_error(quoted(path) + " is a folder, not a CSV file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + quoted(path) + ": no such file, or not readable");
  return in;
}

std::string childText(std::size_t children) {
  return std::to_string(children) + (children == 1 ? " child" : " children");
}

}  // namespace

namespace {

// The class as its files stream past: each child folded as its answers come,
// and each answer taken once, however many files hold it. An answer is known
// by its sheet and its box: the sheets seen are kept as a hash of who and
// when, with a bit for each box, so a million answers cost a few megabytes.
struct ClassFold {
  std::int64_t now = 0;
  std::vector<paper::ChildReportData> children;
  // Maps a child's name to a position in `children`; positions stay right when the vector grows,
  // where pointers would not.
  std::map<std::string, std::size_t> indexOf;
  // Bit 0 stands for box 1 and bit 15 for box 16, so one 16-bit value covers a sheet.
  std::unordered_map<std::size_t, std::uint16_t> boxesSeen;

  void take(const KeptAnswer& answer) {
    // Keeps the shift below within 0 to 15, so that the bit fits the 16-bit mask.
    if (answer.problem < 1 || answer.problem > 16) return;
    // A sheet not met before gets a mask of zero here, which is what marks it as new below.
    std::uint16_t& boxes = boxesSeen[std::hash<std::string>{}(sheetIdentity(answer.sheet))];
    // Box 3 gives 1 << 2, which is 4; if the mask already holds 4, the answer is a double and is
    // dropped.
    const auto box = static_cast<std::uint16_t>(1U << (answer.problem - 1));
    if ((boxes & box) != 0) return;
    // Must be read before the bit is set, since afterwards no mask is zero and no sheet would be
    // counted.
    const bool newSheet = boxes == 0;
    boxes |= box;
    // The size before the push is the position the new child will get; for a child already known,
    // the stored position is kept and `added` is false.
    auto [at, added] = indexOf.try_emplace(answer.sheet.child, children.size());
    if (added) children.push_back(paper::emptyReportData(answer.sheet.child, now));
    // Taken after the push, which may move the whole vector and leave an earlier reference
    // dangling.
    paper::ChildReportData& child = children[at->second];
    if (newSheet) paper::addSheet(child, answer.sheet);
    paper::addAnswer(child, answer);
  }
};

// Adds at most one note for each file: the count of all rows skipped, but the line and reason of
// the first one only.
void noteSkips(const std::filesystem::path& file, const CsvReading& reading, std::vector<std::string>& notes) {
  if (reading.skippedCount == 0) return;
  std::string note = quoted(file) + ": " + rowCountText(reading.skippedCount) + " left out";
  if (!reading.skipped.empty())
    note += " (line " + std::to_string(reading.skipped.front().line) + ": " + reading.skipped.front().reason + ")";
  notes.push_back(note);
}

}  // namespace

std::vector<paper::ChildReportData> childrenOfCsvFiles(const std::vector<std::filesystem::path>& files,
                                                       std::int64_t now, std::vector<std::string>& notes,
                                                       std::vector<std::string>& leftOut) {
  // One fold serves all the files, which is how an answer repeated in a later file is recognised.
  // The first file that fails throws, and what was folded until then is dropped with it.
  ClassFold fold;
  fold.now = now;
  for (const std::filesystem::path& file : files) {
    std::ifstream in = csvFile(file);
    CsvReading reading;
    try {
      reading = readHistoryCsv(in, [&fold](KeptAnswer&& answer) { fold.take(answer); });
    } catch (const std::runtime_error&) {
      throw std::runtime_error("cannot read " + quoted(file));
    }
    if (!reading.refusal.empty())
      throw std::runtime_error(quoted(file) + " is not a history of Tallywick's --history-csv (" + reading.refusal +
                               ")");
    noteSkips(file, reading, notes);
    // `take` returns nothing to the reader, so answers dropped as doubles do not make a file count
    // as empty here.
    if (reading.taken == 0)
      leftOut.push_back(quoted(file) + (reading.skippedCount > 0 ? " holds no answer that could be read: left out"
                                                                 : " holds no answers: left out"));
  }
  // A member is not moved out by a plain return, so without the move the whole vector would be
  // copied.
  return std::move(fold.children);
}

namespace {

// What a report holds and the line that says it.
struct MadeReport {
  paper::Document document;
  std::string what;
};

MadeReport reportOfCsvFiles(const ReportOptions& report, paper::PaperSize paperSize, std::int64_t now) {
  std::vector<std::string> notes;
  std::vector<std::string> leftOut;
  std::vector<paper::ChildReportData> children = childrenOfCsvFiles(report.csvFiles, now, notes, leftOut);
  // Said before the checks below, so that when no answers remain the user has already seen why
  // each file gave none.
  for (const std::string& note : notes)
    sayError(note);
  for (const std::string& file : leftOut)
    sayError(file);
  if (children.empty()) throw std::runtime_error("the CSV files hold no answers: no report written");
  if (report.onlyChild) {
    // The name must match exactly, case and spaces included.
    std::erase_if(children, [&](const paper::ChildReportData& c) { return c.child != *report.onlyChild; });
    if (children.empty())
      throw std::runtime_error("the CSV files hold no answers of " + *report.onlyChild + ": no report written");
  }
  // One child gets the child's own report, whether the files held only one or `onlyChild` left
  // one; the files left out are then named on standard error alone.
  if (children.size() == 1)
    return {paper::childReport(children.front(), paperSize), "the report of " + children.front().child};
  return {paper::classReport(children, paperSize, leftOut), "the report of a class of " + childText(children.size())};
}

// The child's history streamed from the store and folded as it comes, so the
// report of a million answers holds the memory of its facts and days.
paper::ChildReportData childOfStore(const std::string& child, const std::string& file, std::int64_t now) {
  paper::ChildReportData data = paper::emptyReportData(child, now);
  // An empty path or a missing file gives empty data, not an error. Any other failure, such as a
  // folder that may not be entered, goes on to the store, so that it is not mistaken for having no
  // history. `errno` is read only after `access` has failed.
  if (file.empty() || (::access(file.c_str(), F_OK) != 0 && errno == ENOENT)) return data;
  LeftOut leftOut;
  try {
    // A report only reads, so the store is told not to create a history.
    HistoryStore store(file, StoreOpening{.create = false});
    leftOut = store.readHistory(child, {.sheet = [&data](const KeptSheet& s) { paper::addSheet(data, s); },
                                        .answer = [&data](const KeptAnswer& a) { paper::addAnswer(data, a); }});
  } catch (const std::exception& e) {
    throw std::runtime_error("the history cannot be read: " + std::string(e.what()) + " (" + file + ")");
  }
  if (leftOut.rows > 0) sayError(rowCountText(leftOut.rows) + " of the history left out (" + leftOut.firstReason + ")");
  return data;
}

MadeReport reportOfStore(const std::string& child, const HistoryPath& where, paper::PaperSize paperSize,
                         std::int64_t now) {
  const paper::ChildReportData data = childOfStore(child, where.file, now);
  // A report of nothing would read as a child who did nothing: none is made.
  if (data.sheets == 0 && data.answers == 0) {
    // The sentence is absent when the child is kept, so the fallback covers a child who is known
    // but has nothing to report.
    const std::string sentence =
        childNotKeptSentence(where, child).value_or("No history is kept for " + child + " yet.");
    throw std::runtime_error(sentence + " No report was written.");
  }
  // The closing bracket is part of the ending, matching the one opened below: "the report of Ada
  // (12 sheets)".
  const std::string sheets = std::to_string(data.sheets) + (data.sheets == 1 ? " sheet)" : " sheets)");
  return {paper::childReport(data, paperSize), "the report of " + child + " (" + sheets};
}

}  // namespace

int runReportCommand(const ReportOptions& report, const std::string& child, const HistoryPath& where,
                     std::int64_t now) {
  const paper::FileFormat format = paper::formatFromPath(report.file).value_or(paper::FileFormat::Pdf);
  MadeReport made;
  try {
    const paper::PaperSize paperSize = report.paper ? *report.paper : paper::systemPaperSize();
    // Reading and layout finish before the report's file is touched, so a history or CSV file that
    // cannot be read leaves an earlier report as it was.
    made = report.fromCsv ? reportOfCsvFiles(report, paperSize, now) : reportOfStore(child, where, paperSize, now);
  } catch (const std::exception& e) {
    sayError(e.what());
    return kExitOutputFailed;
  }
  try {
    paper::writeDocument(made.document, report.file, format);
  } catch (const paper::WriteError& e) {
    sayError(e.what());
    return kExitOutputFailed;
  } catch (const std::exception& e) {
    sayError("cannot write " + quoted(report.file) + ": " + e.what());
    return kExitOutputFailed;
  }
  std::printf("%s: %s\n", report.file.string().c_str(), made.what.c_str());
  // A failed flush means the line may not have reached its reader, so the status says failure even
  // though the report is written.
  return std::fflush(stdout) == 0 ? kExitNormal : kExitOutputFailed;
}

}  // namespace tallywick
