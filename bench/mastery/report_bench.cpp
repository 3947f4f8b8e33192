// How long --report takes for a history of 100,000 answers (goal: under 2 s),
// from the store and from a CSV file, and how long the layout alone takes
// (what the page's Progress view computes too).
//
//   report_bench PROGRAM [ANSWERS]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "history/history_csv.hpp"
#include "history/history_store.hpp"
#include "history/merge_answers.hpp"
#include "made_up_answers.hpp"
#include "paper/report_layout.hpp"
#include "paper/svg_writer.hpp"

namespace {

namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;
using tallywick::KeptAnswer;

// Odd, so that the median is a time really measured: the third of five.
constexpr int kRuns = 5;

// The seed is fixed, so runs with the same count measure the same history.
std::vector<KeptAnswer> madeUpHistory(int answers) {
  std::vector<KeptAnswer> kept;
  tallywick::bench::madeUpAnswers("Ada", answers, 2027, [&kept](const KeptAnswer& a) { kept.push_back(a); });
  return kept;
}

// Needs the answers of a sheet to stand together, as a change of start time is what marks a new
// sheet. `row` is empty for a sheet's first answer; what keepAnswer returns is then handed back
// with the sheet's other answers.
void keepInStore(const fs::path& file, const std::vector<KeptAnswer>& answers) {
  tallywick::HistoryStore store(file.string());
  std::optional<std::int64_t> row;
  std::string started;
  for (const KeptAnswer& a : answers) {
    if (a.sheet.started != started) {
      // Ends the sheet before this one. At the very first answer there is none, and `row` is still
      // empty.
      if (row) store.keepSheetEnd(*row, {10, 45, false, tallywick::SheetEnd::AllJudged});
      row.reset();
      started = a.sheet.started;
    }
    row = store.keepAnswer({a.sheet.child, a.sheet.started, a.sheet.seed, a.sheet.sheet, a.sheet.largestSum}, row,
                           {a.problem, a.first, a.second, a.typed, a.right, a.seconds, a.practice});
  }
  // No later answer follows the last sheet to end it, so it is ended here. An empty history skips
  // this.
  if (row) store.keepSheetEnd(*row, {10, 45, false, tallywick::SheetEnd::AllJudged});
}

template <typename Work>
double medianSeconds(Work work) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(Seconds(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Only stdout is dropped, so a failing command's errors still reach the terminal. A command that
// did not exit normally gives -1, which counts as a failure too.
int runQuietly(const std::string& command) {
  const int status = std::system((command + " >/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: report_bench PROGRAM [ANSWERS]\n");
    return 2;
  }
  // The commands change into the bench's folder first, where a relative path would no longer lead
  // to the program.
  const std::string program = fs::absolute(argv[1]).string();
  // At least one full sheet; an argument that is no number reads as 0 and so becomes 12.
  const int answers = argc > 2 ? std::max(12, std::atoi(argv[2])) : 100000;
  std::string pattern = fs::temp_directory_path() / "tallywick-report-bench-XXXXXX";
  // mkdtemp replaces the X's in the string itself, so the folder's path can be taken only
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path folder = pattern;
  const std::vector<KeptAnswer> history = madeUpHistory(answers);
  const fs::path csv = folder / "ada.csv";
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before a command reads it.
  std::ofstream(csv, std::ios::binary) << tallywick::historyCsv(history);
  // This path must agree with XDG_STATE_HOME below, or the program would not find the history.
  keepInStore(folder / "state" / "tallywick" / "history.sqlite3", history);

  std::printf("--report of %d answers (%zu sheets), median of %d runs (goal: under 2 s):\n", answers,
              tallywick::sheetsOfAnswers(history).size(), kRuns);
  // Ends in an assignment, so the program must follow directly for the shell to put the variable
  // in its environment.
  const std::string env = "cd '" + folder.string() + "' && XDG_STATE_HOME='" + (folder / "state").string() + "' ";
  for (const char* file : {"report.pdf", "report.svg", "report.png"}) {
    // Gathers the statuses of all ten runs, five from each source; a single one that is not 0
    // marks the line as failed.
    int status = 0;
    const double fromStore =
        medianSeconds([&] { status |= runQuietly(env + program + " --report " + file + " --child Ada"); });
    const double fromCsv =
        medianSeconds([&] { status |= runQuietly(env + program + " --report " + file + " --from-csv ada.csv"); });
    std::printf("  %-11s from the store %6.3f s   from a CSV file %6.3f s%s\n", file, fromStore, fromCsv,
                status == 0 ? "" : "   (a run failed)");
  }
  tallywick::paper::ChildHistoryData child{"Ada", tallywick::sheetsOfAnswers(history), history};
  // Called within this process, so neither starting the program nor reading the history is in the
  // figure.
  const double layout = medianSeconds([&] { (void)tallywick::paper::childReport(child, tallywick::paper::kA4, 0); });
  // The mastery is worked out inside the timed work, so each run pays for it as well as for the
  // two drawings.
  const double view = medianSeconds([&] {
    const auto known = tallywick::mastery::masteryOf(child.answers);
    (void)tallywick::paper::svgOfPage(tallywick::paper::masteryMapPage(known));
    (void)tallywick::paper::svgOfPage(tallywick::paper::progressChartPage(child.sheets, 600));
  });
  std::printf("  the layout alone (model, map, chart, summary)         %6.3f s\n", layout);
  std::printf("  the map and the chart as SVG, as the page makes them  %6.3f s (native; the page runs it in wasm)\n",
              view);
  fs::remove_all(folder);
  return 0;
}
