// The peak memory of --report --from-csv, for one child and for a class of
// three, at 100,000 and 1,000,000 answers (goal: under 32 MiB at any size),
// and of --report from the store where a history of that size is quick to
// make. The report folds the answers as they stream, so the figure should
// not grow with the history.
//
//   report_memory_bench PROGRAM [ANSWERS...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "history/history_csv.hpp"
#include "history/history_store.hpp"
#include "made_up_answers.hpp"

namespace {

namespace fs = std::filesystem;
using tallywick::KeptAnswer;

void writeHistory(const fs::path& file, const std::string& child, long answers, unsigned seed) {
  std::ofstream out(file, std::ios::binary);
  out << tallywick::historyCsvHeader();
  tallywick::bench::madeUpAnswers(child, answers, seed,
                                  [&out](const KeptAnswer& a) { out << tallywick::historyCsvRow(a); });
}

// The same history kept in the store, in one transaction.
void keepHistory(const fs::path& file, const std::string& child, long answers) {
  fs::remove(file);
  fs::create_directories(file.parent_path());
  tallywick::HistoryStore store(file.string());
  store.importAnswers([&](const tallywick::HistoryStore::AnswerImporter& import) {
    tallywick::bench::madeUpAnswers(child, answers, 1, [&import](const KeptAnswer& a) { import(a); });
  });
}

// The program's peak resident memory in MiB, as the kernel counted it, or -1
// when it did not end well.
double peakMib(const std::string& program, const std::vector<std::string>& arguments, const fs::path& folder) {
  std::fflush(stdout);  // the child would write the buffer again
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(127);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: report_memory_bench PROGRAM [ANSWERS...]\n");
    return 2;
  }
  const std::string program = fs::absolute(argv[1]).string();
  std::vector<long> sizes;
  for (int k = 2; k < argc; ++k)
    sizes.push_back(std::atol(argv[k]));
  if (sizes.empty()) sizes = {100000, 1000000};
  std::string pattern = fs::temp_directory_path() / "tallywick-report-memory-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path folder = pattern;
  ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
  std::printf("Peak memory of --report (goal: under 32 MiB at any size):\n");
  for (const long answers : sizes) {
    writeHistory(folder / "ada.csv", "Ada", answers, 1);
    writeHistory(folder / "ben.csv", "Ben", answers / 3, 2);
    writeHistory(folder / "cy.csv", "Cy", answers / 3, 3);
    writeHistory(folder / "di.csv", "Di", answers - 2 * (answers / 3), 4);
    const double child = peakMib(program, {"--report", "ada.pdf", "--from-csv", "ada.csv"}, folder);
    const double group =
        peakMib(program, {"--report", "class.pdf", "--from-csv", "ben.csv", "cy.csv", "di.csv"}, folder);
    const double svg = peakMib(program, {"--report", "ada.svg", "--from-csv", "ada.csv"}, folder);
    keepHistory(folder / "state" / "tallywick" / "history.sqlite3", "Ada", answers);
    const double store = peakMib(program, {"--report", "store.pdf", "--child", "Ada"}, folder);
    std::printf(
        "  %8ld answers  from the store %6.1f MiB  from a CSV: one child %6.1f MiB, a class of three %6.1f MiB,"
        " one child as SVG %6.1f MiB%s\n",
        answers, store, child, group, svg, store < 0 || child < 0 || group < 0 || svg < 0 ? "  (a run failed)" : "");
  }
  fs::remove_all(folder);
  return 0;
}
