// print_bench: how long `tallywick --print` takes to write 100 sheets and
// their key (the goal: under 1 s), and 1000 sheets, as a user runs it: the
// whole process, from its start to its exit, the cairo module's loading and
// the file's writing included. Also the time of the layout alone and of
// cairo's drawing alone, in this process.
//   print_bench [PROGRAM]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "paper/render.hpp"
#include "paper/worksheet_layout.hpp"
#include "program/drilled_worksheets.hpp"

namespace {

namespace fs = std::filesystem;
using Millis = std::chrono::duration<double, std::milli>;

constexpr int kRuns = 11;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One run of the program, in milliseconds; negative when it failed.
double runOnce(const std::string& program, const fs::path& file, int sheets) {
  std::fflush(stdout);  // or the child's copy of the buffer is written again
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string count = std::to_string(sheets);
    std::freopen("/dev/null", "w", stdout);
    ::execl(program.c_str(), program.c_str(), "--print", file.c_str(), "--sheets", count.c_str(), "--seed", "1234",
            "--paper", "a4", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const double ms = Millis(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

template <typename Work>
double medianMs(Work work) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(Millis(std::chrono::steady_clock::now() - start).count());
  }
  return median(times);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : TALLYWICK_PROGRAM;
  const fs::path folder = fs::temp_directory_path() / ("tallywick_print_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "sheets.pdf";

  std::printf("Printing (median of %d runs, seed 1234, A4, with the answer key):\n", kRuns);
  for (const int sheets : {1, 100, 1000}) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i)
      times.push_back(runOnce(program, file, sheets));
    if (*std::min_element(times.begin(), times.end()) < 0) {
      std::printf("  --print of %d sheets failed\n", sheets);
      continue;
    }
    std::error_code error;
    const auto bytes = fs::file_size(file, error);
    std::printf("  --print of %4d sheets: %8.1f ms  (%7.1f KB)%s\n", sheets, median(times),
                static_cast<double>(bytes) / 1024, sheets == 100 ? "   goal: under 1000 ms" : "");
  }

  tallywick::paper::WorksheetRequest request;
  request.seed = 1234;
  request.sheets = 100;
  tallywick::paper::Document document;
  const double layout = medianMs([&] { document = tallywick::layOutDrilledWorksheets(request); });
  const double drawing = medianMs(
      [&] { tallywick::paper::writeDocument(document, folder / "in_process.pdf", tallywick::paper::FileFormat::Pdf); });
  std::printf("  of 100 sheets in this process: layout %.2f ms, cairo's drawing and writing %.1f ms\n", layout,
              drawing);
  fs::remove_all(folder);
  return 0;
}
