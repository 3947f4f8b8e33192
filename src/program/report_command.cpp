#include "program/report_command.hpp"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "history/history_csv.hpp"
#include "history/history_store.hpp"
#include "history/merge_answers.hpp"
#include "paper/render.hpp"
#include "program/run_program.hpp"

namespace tallywick {

namespace {

void sayError(const std::string& line) {
  std::fprintf(stderr, "tallywick: %s\n", line.c_str());
}

std::string quoted(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

// The file read line by line, as it streams: memory for the answers taken,
// whatever the file's size or shape.
CsvImport csvOfFile(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    throw std::runtime_error(quoted(path) + " is a folder, not a CSV file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + quoted(path) + ": no such file, or not readable");
  CsvImport import;
  CsvReading reading;
  try {
    reading = readHistoryCsv(in, [&import](KeptAnswer&& answer) { import.answers.push_back(std::move(answer)); });
  } catch (const std::runtime_error&) {
    throw std::runtime_error("cannot read " + quoted(path));
  }
  import.skippedCount = reading.skippedCount;
  import.skipped = std::move(reading.skipped);
  import.refusal = std::move(reading.refusal);
  if (!import.refusal.empty()) import.answers.clear();
  return import;
}

std::string childText(std::size_t children) {
  return std::to_string(children) + (children == 1 ? " child" : " children");
}

}  // namespace

std::vector<paper::ChildHistoryData> childrenOfCsvFiles(const std::vector<std::filesystem::path>& files,
                                                        std::vector<std::string>& notes,
                                                        std::vector<std::string>& leftOut) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<KeptAnswer>> answersOf;
  for (const std::filesystem::path& file : files) {
    const CsvImport import = csvOfFile(file);
    if (!import.refusal.empty())
      throw std::runtime_error(quoted(file) + " is not a history of Tallywick's --history-csv (" + import.refusal +
                               ")");
    if (import.skippedCount > 0) {
      std::string note = quoted(file) + ": " + rowCountText(import.skippedCount) + " left out";
      if (!import.skipped.empty())
        note += " (line " + std::to_string(import.skipped.front().line) + ": " + import.skipped.front().reason + ")";
      notes.push_back(note);
    }
    if (import.answers.empty())
      leftOut.push_back(quoted(file) + (import.skippedCount > 0 ? " holds no answer that could be read: left out"
                                                                : " holds no answers: left out"));
    std::map<std::string, std::vector<KeptAnswer>> fileAnswersOf;
    for (const KeptAnswer& answer : import.answers)
      fileAnswersOf[answer.sheet.child].push_back(answer);
    for (const KeptAnswer& answer : import.answers) {
      auto found = fileAnswersOf.find(answer.sheet.child);
      if (found == fileAnswersOf.end()) continue;
      if (!answersOf.contains(answer.sheet.child)) order.push_back(answer.sheet.child);
      answersOf[answer.sheet.child] = mergeAnswers(std::move(answersOf[answer.sheet.child]), found->second);
      fileAnswersOf.erase(found);
    }
  }
  std::vector<paper::ChildHistoryData> children;
  for (const std::string& name : order) {
    paper::ChildHistoryData child;
    child.child = name;
    child.answers = std::move(answersOf[name]);
    child.sheets = sheetsOfAnswers(child.answers);
    children.push_back(std::move(child));
  }
  return children;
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
  std::vector<paper::ChildHistoryData> children = childrenOfCsvFiles(report.csvFiles, notes, leftOut);
  for (const std::string& note : notes)
    sayError(note);
  for (const std::string& file : leftOut)
    sayError(file);
  if (children.empty()) throw std::runtime_error("the CSV files hold no answers: no report written");
  if (report.onlyChild) {
    std::erase_if(children, [&](const paper::ChildHistoryData& c) { return c.child != *report.onlyChild; });
    if (children.empty())
      throw std::runtime_error("the CSV files hold no answers of " + *report.onlyChild + ": no report written");
  }
  if (children.size() == 1)
    return {paper::childReport(children.front(), paperSize, now), "the report of " + children.front().child};
  return {paper::classReport(children, paperSize, now, leftOut),
          "the report of a class of " + childText(children.size())};
}

MadeReport reportOfStore(const std::string& child, const HistoryPath& where, paper::PaperSize paperSize,
                         std::int64_t now) {
  paper::ChildHistoryData data;
  data.child = child;
  if (!where.file.empty()) {
    std::optional<ChildHistory> kept;
    try {
      kept = readChildHistory(where.file, child);
    } catch (const std::exception& e) {
      throw std::runtime_error("the history cannot be read: " + std::string(e.what()) + " (" + where.file + ")");
    }
    if (kept) {
      data.sheets = std::move(kept->sheets);
      data.answers = std::move(kept->answers);
    }
  }
  // A report of nothing would read as a child who did nothing: none is made.
  if (data.sheets.empty() && data.answers.empty())
    throw std::runtime_error("no history is kept for " + child + ": no report written");
  const std::string sheets = std::to_string(data.sheets.size()) + (data.sheets.size() == 1 ? " sheet)" : " sheets)");
  return {paper::childReport(data, paperSize, now), "the report of " + child + " (" + sheets};
}

}  // namespace

int runReportCommand(const ReportOptions& report, const std::string& child, const HistoryPath& where,
                     std::int64_t now) {
  const paper::FileFormat format = paper::formatFromPath(report.file).value_or(paper::FileFormat::Pdf);
  MadeReport made;
  try {
    const paper::PaperSize paperSize = report.paper ? *report.paper : paper::systemPaperSize();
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
  return std::fflush(stdout) == 0 ? kExitNormal : kExitOutputFailed;
}

}  // namespace tallywick
