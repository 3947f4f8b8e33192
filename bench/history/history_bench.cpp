// The history's figures: how long keeping one judged answer takes (p50, p99,
// the worst), and how long `tallywick --history` takes for a child with
// 10,000 sheets. Prints figures beside their goals; passes or fails nothing.
//   history_bench PROGRAM [ANSWERS]
#include <sqlite3.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "history/history_store.hpp"
#include "history/sqlite_answer_log.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tallywick::JudgedAnswer;
using tallywick::SheetEnd;
using tallywick::SheetFinish;
using tallywick::SheetStart;

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

std::string fileSystemOf(const std::string& path) {
  struct statfs status {};
  if (::statfs(path.c_str(), &status) != 0) return "?";
  switch (static_cast<unsigned long>(status.f_type)) {
    case 0xEF53:
      return "ext4";
    case 0x01021994:
      return "tmpfs";
    case 0x794C7630:
      return "overlay";
    case 0x9123683E:
      return "btrfs";
    case 0x58465342:
      return "xfs";
    default:
      return "other";
  }
}

// Answers kept one by one through the log, as the drill keeps them.
void measureOneAnswer(const std::string& folder, int answers) {
  const std::string path = folder + "/write/tallywick/history.sqlite3";
  tallywick::SqliteAnswerLog log(path);
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(answers));
  for (int sheet = 1; static_cast<int>(times.size()) < answers; ++sheet) {
    log.sheetStarted(SheetStart{"Ada", "2027-01-02T18:39:41+01:00", 1, sheet, 10});
    for (int p = 1; p <= 12 && static_cast<int>(times.size()) < answers; ++p) {
      const auto start = Clock::now();
      log.answerJudged(JudgedAnswer{p, 3, 4, "7", true, 2.5, false});
      times.push_back(milliseconds(Clock::now() - start));
    }
    log.sheetEnded(SheetFinish{12, 40, false, SheetEnd::AllJudged});
  }
  if (!log.endNote().empty()) std::printf("  (the log failed: %s)\n", log.endNote().c_str());
  std::printf("One answer kept (SQLite, WAL, synchronous FULL, %s), %d answers:\n", fileSystemOf(folder).c_str(),
              answers);
  std::printf("  p50 %.3f ms   p99 %.3f ms   worst %.3f ms   (goal: p99 under 1 ms)\n", quantile(times, 0.5),
              quantile(times, 0.99), *std::max_element(times.begin(), times.end()));
  std::printf("  the first, which opens and makes the file: %.3f ms\n", times.front());
}

// 10,000 sheets of twelve answers, written in one transaction: the history
// of a child who practised for years.
void makeLongHistory(const std::string& path, int sheets) {
  { tallywick::HistoryStore make(path); }
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* sheet = nullptr;
  sqlite3_stmt* answer = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO sheets (id, child, started, seed, sheet, largest_sum, score, elapsed_seconds,"
                     " clock_stopped, ended) VALUES (?1, 'Ada', ?2, 1, ?3, 10, ?4, ?5, 0, 'all-judged')",
                     -1, &sheet, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO answers (sheet_id, problem, first_addend, second_addend, typed, is_right, seconds)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, 2.5)",
                     -1, &answer, nullptr);
  for (int s = 1; s <= sheets; ++s) {
    char started[40];
    std::snprintf(started, sizeof started, "20%02d-%02d-%02dT17:%02d:00+01:00", 20 + s / 4000, 1 + (s / 300) % 12,
                  1 + (s / 10) % 28, s % 60);
    sqlite3_bind_int(sheet, 1, s);
    sqlite3_bind_text(sheet, 2, started, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(sheet, 3, 1 + s % 5);
    sqlite3_bind_int(sheet, 4, s % 13);
    sqlite3_bind_int(sheet, 5, 30 + s % 50);
    sqlite3_step(sheet);
    sqlite3_reset(sheet);
    for (int p = 1; p <= 12; ++p) {
      const int first = (s + p) % 10;
      const int second = (s * p) % 10;
      const bool right = (s + p) % 4 != 0;
      const std::string typed = std::to_string(right ? first + second : first + second + 1);
      sqlite3_bind_int(answer, 1, s);
      sqlite3_bind_int(answer, 2, p);
      sqlite3_bind_int(answer, 3, first);
      sqlite3_bind_int(answer, 4, second);
      sqlite3_bind_text(answer, 5, typed.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(answer, 6, right ? 1 : 0);
      sqlite3_step(answer);
      sqlite3_reset(answer);
    }
  }
  sqlite3_finalize(sheet);
  sqlite3_finalize(answer);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

double runHistoryCommand(const std::string& program, const std::string& stateHome) {
  // What this process has printed must not be printed again by the child.
  std::fflush(stdout);
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(127);
    ::execl(program.c_str(), program.c_str(), "--history", "--child", "Ada", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const double took = milliseconds(Clock::now() - start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("  (--history ended with status %d)\n", status);
  return took;
}

void measureHistoryCommand(const std::string& folder, const std::string& program) {
  constexpr int kSheets = 10000;
  const std::string stateHome = folder + "/read";
  makeLongHistory(stateHome + "/tallywick/history.sqlite3", kSheets);
  runHistoryCommand(program, stateHome);  // once to warm the page cache
  std::vector<double> times;
  for (int run = 0; run < 15; ++run)
    times.push_back(runHistoryCommand(program, stateHome));
  std::printf("tallywick --history, a child with %d sheets (%d answers), 15 runs:\n", kSheets, kSheets * 12);
  std::printf("  median %.1f ms   worst %.1f ms   (goal: under 200 ms)\n", quantile(times, 0.5),
              *std::max_element(times.begin(), times.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: history_bench PROGRAM [ANSWERS]\n");
    return 2;
  }
  const int answers = argc > 2 ? std::atoi(argv[2]) : 2000;
  std::string folder = (std::filesystem::temp_directory_path() / "tallywick-history-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 1;
  std::printf("History figures (files in %s):\n", folder.c_str());
  measureOneAnswer(folder, answers);
  measureHistoryCommand(folder, argv[1]);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
