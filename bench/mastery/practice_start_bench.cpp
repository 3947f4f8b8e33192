// What --practice costs at the start, before the title, as the history
// grows: the store's summaries read (as the practice does) beside every
// answer read and folded (as it did), each in a fresh process, so that its
// peak memory is its own.
//
//   practice_start_bench [ANSWERS...]   (0 100000 1000000 by default)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "drill/controller.hpp"
#include "history/history_store.hpp"
#include "history/kept_records.hpp"
#include "mastery/fact_model.hpp"
#include "process_probe.hpp"
#include "program/practice_start.hpp"

namespace tallywick {
namespace {

using Clock = std::chrono::steady_clock;

// A child's history of `answers` answers at a largest sum of 10, twelve a
// sheet, five sheets a day, written in one transaction.
void makeHistory(const std::string& file, long answers) {
  HistoryStore store(file);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> addend(0, 9);
  store.importAnswers([&](const HistoryStore::AnswerImporter& keep) {
    for (long k = 0; k < answers; ++k) {
      const long sheet = k / 12;
      KeptAnswer answer;
      char started[64];
      std::snprintf(started, sizeof started, "%04ld-%02ld-%02ldT17:%02ld:00+01:00", 2000 + sheet / 1680,
                    1 + (sheet / 140) % 12, 1 + (sheet / 5) % 28, sheet % 5 * 10);
      answer.sheet = {"Ada", started, 1, static_cast<int>(sheet % 5) + 1, 10, 10, 60, false, SheetEnd::AllJudged};
      answer.problem = static_cast<int>(k % 12) + 1;
      do {
        answer.first = static_cast<float>(addend(random));
        answer.second = static_cast<float>(addend(random));
      } while (answer.first + answer.second > 10);
      answer.right = random() % 5 != 0;
      answer.typed = answer.right ? std::to_string(static_cast<int>(answer.first + answer.second)) : "0";
      answer.seconds = 1 + static_cast<double>(random() % 40) / 10;
      keep(answer);
    }
  });
}

// In the measuring process: the start's reading, then its time and the
// process's peak memory on one line.
int measure(const std::string& file, const std::string& way) {
  const auto start = Clock::now();
  std::size_t facts = 0;
  if (way == "summaries") {
    MemoryAnswerLog log;
    DrillOptions options;
    options.log = &log;
    options.child = "Ada";
    facts = startPractice(options, true, file).run->summaries.facts.size();
  } else {
    const std::optional<ChildHistory> kept = readChildHistory(file, "Ada");
    facts = kept ? mastery::factSummariesOf(kept->answers).facts.size() : 0;
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // The peak of this process image alone: getrusage would count the parent's
  // memory at the fork too.
  const double peakMib = static_cast<double>(bench::statusKib(::getpid(), "VmHWM")) / 1024;
  std::printf("%.1f ms, %.1f MiB (%zu facts)\n", ms, peakMib, facts);
  return 0;
}

// Runs this program again to measure; its line, or empty.
std::string measured(const char* self, const std::string& file, const char* way) {
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe[1], STDOUT_FILENO);
    ::execl(self, self, "--measure", file.c_str(), way, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

}  // namespace
}  // namespace tallywick

int main(int argc, char** argv) {
  using namespace tallywick;
  if (argc == 4 && std::string(argv[1]) == "--measure") return measure(argv[2], argv[3]);
  std::vector<long> sizes;
  for (int k = 1; k < argc; ++k)
    sizes.push_back(std::atol(argv[k]));
  if (sizes.empty()) sizes = {0, 100000, 1000000};
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tallywick-practice-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::printf("--practice at the start, before the title: reading the child's history (ms, peak MiB of the process)\n");
  std::printf("  %10s  %-26s  %-26s\n", "answers", "the summaries (as built)", "every answer, folded");
  for (const long answers : sizes) {
    const std::string file = (folder / ("history-" + std::to_string(answers) + ".sqlite3")).string();
    if (answers > 0) makeHistory(file, answers);
    std::printf("  %10ld  %-26s  %-26s\n", answers, measured(argv[0], file, "summaries").c_str(),
                measured(argv[0], file, "answers").c_str());
  }
  std::filesystem::remove_all(folder);
  return 0;
}
