#include "program/import_command.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "history/history_csv.hpp"
#include "history/history_store.hpp"

namespace tallywick {

namespace {

// A file asked for that could not be read, or a history that could not be
// written: a failure the caller must see.
constexpr int kExitImportFailed = 1;

// As many of the reasons as the page's Import shows.
constexpr std::size_t kReasonsShown = 5;

// What was made of one file.
struct FileImport {
  CsvReading reading;
  std::size_t taken = 0;
  std::size_t doubles = 0;
  std::vector<std::string> childrenWithNewSheets;  // in the order met
};

std::ifstream openCsv(const std::string& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) throw std::runtime_error("it is a folder, not a CSV file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("no such file, or not readable");
  return in;
}

// The whole file read once without keeping anything: its refusal, if any,
// comes before anything is written.
std::string refusalOf(const std::string& file) {
  std::ifstream in = openCsv(file);
  return readHistoryCsv(in, [](KeptAnswer&&) {}).refusal;
}

void importFile(const std::string& file, const HistoryStore::AnswerImporter& keep, FileImport& result) {
  std::ifstream in = openCsv(file);
  result.reading = readHistoryCsv(in, [&](KeptAnswer&& answer) {
    const HistoryStore::Imported imported = keep(answer);
    if (imported == HistoryStore::Imported::AlreadyKept) {
      ++result.doubles;
      return;
    }
    ++result.taken;
    std::vector<std::string>& children = result.childrenWithNewSheets;
    if (imported == HistoryStore::Imported::TakenOnANewSheet &&
        std::find(children.begin(), children.end(), answer.sheet.child) == children.end())
      children.push_back(answer.sheet.child);
  });
  // The file changed since it was looked at: nothing of the import is kept.
  if (!result.reading.refusal.empty()) throw std::runtime_error(result.reading.refusal);
}

// "ada.csv: 24 rows taken, 3 skipped (2 already kept, 1 not readable). New
// sheets of Ada. line 5: first: not a number."
std::string importLine(const std::string& file, const FileImport& result) {
  const std::size_t bad = result.reading.skippedCount;
  std::string line = file + ": " + rowCountText(result.taken) + " taken, " + std::to_string(result.doubles + bad) +
                     " skipped (" + std::to_string(result.doubles) + " already kept, " + std::to_string(bad) +
                     " not readable).";
  for (std::size_t k = 0; k < result.childrenWithNewSheets.size(); ++k)
    line += (k == 0 ? " New sheets of " : ", ") + result.childrenWithNewSheets[k];
  if (!result.childrenWithNewSheets.empty()) line += ".";
  const std::size_t shown = std::min(result.reading.skipped.size(), kReasonsShown);
  for (std::size_t k = 0; k < shown; ++k) {
    const CsvSkip& skip = result.reading.skipped[k];
    line += (k == 0 ? " " : "; ") + ("line " + std::to_string(skip.line) + ": " + skip.reason);
  }
  return line + (shown > 0 ? ".\n" : "\n");
}

HistoryOutput failed(std::string message) {
  HistoryOutput out;
  out.message = std::move(message);
  out.status = kExitImportFailed;
  return out;
}

}  // namespace

HistoryOutput importCsvCommand(const std::vector<std::string>& files, const HistoryPath& where) {
  if (where.file.empty()) return failed("there is no history to import into: " + where.reason);
  for (const std::string& file : files) {
    try {
      if (std::string refusal = refusalOf(file); !refusal.empty())
        return failed(file + " was not imported: " + refusal + ". Nothing kept was changed.");
    } catch (const std::exception& e) {
      return failed(file + " was not imported: " + e.what() + ". Nothing kept was changed.");
    }
  }
  std::vector<FileImport> results(files.size());
  std::size_t at = 0;
  try {
    HistoryStore store(where.file);
    store.importAnswers([&](const HistoryStore::AnswerImporter& keep) {
      for (at = 0; at < files.size(); ++at)
        importFile(files[at], keep, results[at]);
    });
  } catch (const StoreError& e) {
    return failed("the history cannot be written: " + std::string(e.what()) + " (" + where.file +
                  "). Nothing kept was changed.");
  } catch (const std::exception& e) {
    return failed(files[std::min(at, files.size() - 1)] + " was not imported: " + e.what() +
                  ". Nothing kept was changed.");
  }
  HistoryOutput out;
  for (std::size_t k = 0; k < files.size(); ++k)
    out.text += importLine(files[k], results[k]);
  return out;
}

}  // namespace tallywick
