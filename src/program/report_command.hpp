// `--report FILE`: a child's progress, or a class's from their CSV files,
// written as a PDF, an SVG or a PNG and done, without the drill: no
// terminal, no window, no sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "history/history_path.hpp"
#include "paper/paper_size.hpp"
#include "paper/report_layout.hpp"

namespace tallywick {

struct ReportOptions {
  std::filesystem::path file;
  bool fromCsv = false;
  std::vector<std::filesystem::path> csvFiles;
  std::optional<std::string> onlyChild;   // --child with --from-csv: that child's report alone
  std::optional<paper::PaperSize> paper;  // nothing: the system's
};

// The children of CSV files of --history-csv, each child once, in the order
// they first come, folded as the files are read line by line; answers met in
// two files are taken once. Throws std::runtime_error naming the file that
// is missing or is not one of ours; `notes` gets a line for each file with
// rows that were left out, and `leftOut` a sentence for each file that gave
// no answer at all. `now`: seconds since 1970 UTC, for the summaries.
std::vector<paper::ChildReportData> childrenOfCsvFiles(const std::vector<std::filesystem::path>& files,
                                                       std::int64_t now, std::vector<std::string>& notes,
                                                       std::vector<std::string>& leftOut);

// Writes the report and says on standard output what it wrote. Returns the
// exit status: 0, or 1 when a file could not be read or written (the reason
// on standard error, and no part of the report left behind).
int runReportCommand(const ReportOptions& report, const std::string& child, const HistoryPath& where, std::int64_t now);

}  // namespace tallywick
