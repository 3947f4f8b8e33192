// The CSV's figures: the time and the peak memory of reading a history's CSV
// as --import-csv and the readers stream it, for files of every shape (an
// export, a line of nothing but commas, lines of commas), and of importing an
// export into a history. Each case runs in a process of its own, so that its
// peak is its own. Prints figures; passes or fails nothing.
//   csv_bench [ANSWERS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "history/history_csv.hpp"
#include "program/import_command.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The index alone decides the answer. Each twelve share a seed and a sheet number, while n % 3
// picks the child, so both names occur under one sheet number. n = 25 gives Ada, seed 2, sheet 3,
// problem 2, and 1 + 0 typed as "1".
tallywick::KeptAnswer answerNumber(int n) {
  tallywick::KeptAnswer a;
  a.sheet.child = n % 3 == 0 ? "Bo" : "Ada";
  a.sheet.started = "2027-01-04T17:05:09+01:00";
  a.sheet.seed = n / 12;
  a.sheet.sheet = 1 + n / 12;
  a.sheet.largestSum = 10;
  a.sheet.score = 11;
  a.sheet.elapsedSeconds = 31;
  a.sheet.end = tallywick::SheetEnd::AllJudged;
  a.problem = 1 + n % 12;
  a.first = static_cast<float>(n % 6);
  a.second = static_cast<float>(n % 5);
  a.typed = std::to_string(n % 6 + n % 5);
  a.right = true;
  a.seconds = 1.5;
  return a;
}

void writeExport(const fs::path& file, int answers) {
  std::ofstream out(file, std::ios::binary);
  out << tallywick::historyCsvHeader();
  for (int n = 0; n < answers; ++n)
    out << tallywick::historyCsvRow(answerNumber(n));
}

// Writes whole lines until at least `bytes` are out, not counting the header. A line is lineEvery
// + 2 bytes long: with 1000 commas, 51,897 lines of 1002 bytes pass 52,000,000.
void writeCommas(const fs::path& file, std::size_t bytes, std::size_t lineEvery) {
  std::ofstream out(file, std::ios::binary);
  out << tallywick::historyCsvHeader();
  const std::string line = std::string(lineEvery, ',') + "\r\n";
  for (std::size_t written = 0; written < bytes; written += line.size())
    out << line;
}

// The peak resident memory and the time of `work`, run in a child.
void measure(const char* what, double megabytes, const std::function<std::string()>& work) {
  // Carries the finished line of figures from the child back to the parent, which alone prints.
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    // The clock starts inside the child, so the fork is not in the figure.
    const auto start = Clock::now();
    const std::string said = work();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Asked only after the work, since ru_maxrss is the highest value so far. Linux gives it in
    // KiB, hence the division by 1024.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    char line[512];
    const int length = std::snprintf(line, sizeof line, "%-44s %8.1f MB %9.0f ms %8.1f MiB peak  %s\n", what, megabytes,
                                     ms, static_cast<double>(usage.ru_maxrss) / 1024, said.c_str());
    // Leaving by _exit skips the flush of stdio buffers copied at the fork. With a plain exit,
    // headings still buffered in the parent could be printed once more by each child.
    if (::write(pipeEnds[1], line, static_cast<std::size_t>(length)) < 0) ::_exit(1);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  char buffer[512];
  // The parent has closed its own write end, so a child that dies before writing gives 0 here
  // instead of a wait without end, and the case prints no line.
  const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer - 1);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (got > 0) std::fwrite(buffer, 1, static_cast<std::size_t>(got), stdout);
}

// The callback drops each answer as it comes, so that the peak shows what the reading needs and
// not a collected history.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const tallywick::CsvReading reading = tallywick::readHistoryCsv(in, [](tallywick::KeptAnswer&&) {});
  return std::to_string(reading.taken) + " taken, " + std::to_string(reading.skippedCount) + " skipped";
}

double megabytesOf(const fs::path& file) {
  return static_cast<double>(fs::file_size(file)) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int answers = argc > 1 ? std::atoi(argv[1]) : 100000;
  const fs::path folder = fs::temp_directory_path() / ("tallywick-csv-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  writeExport(folder / "export.csv", answers);
  // One line as long as the whole file, against lines of 1000 commas below: the same bytes, but a
  // very different longest line.
  writeCommas(folder / "one-line.csv", 52'000'000, 52'000'000);
  writeCommas(folder / "comma-lines.csv", 52'000'000, 1000);
  std::printf("The CSV read as a stream (peak memory of a process that reads nothing else):\n");
  // The base to hold the other peaks against: what the forked process takes with no work to do.
  measure("nothing read (the process alone)", 0, [] { return std::string(); });
  for (const char* name : {"export.csv", "one-line.csv", "comma-lines.csv"}) {
    const fs::path file = folder / name;
    measure(name, megabytesOf(file), [file] { return readAll(file); });
  }
  const tallywick::HistoryPath where{(folder / "state" / "history.sqlite3").string(), {}};
  const std::string exportFile = (folder / "export.csv").string();
  // The order matters: the second pass is to find the history that the first has written. Each
  // runs in its own child, so only the file on disk carries over.
  for (const char* pass : {"--import-csv of the export, into no history", "--import-csv of it again"}) {
    measure(pass, megabytesOf(folder / "export.csv"), [&] {
      const tallywick::HistoryOutput out = tallywick::importCsvCommand({exportFile}, where);
      std::string said = out.status == 0 ? out.text : out.message;
      // The line of figures ends in a newline of its own.
      if (!said.empty() && said.back() == '\n') said.pop_back();
      return said.substr(said.find(": ") + 2);
    });
  }
  std::error_code error;
  fs::remove_all(folder, error);
  return 0;
}
