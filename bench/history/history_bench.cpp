// The history's figures: how long keeping one judged answer takes (p50, p99,
// the worst) beside a bare C program's one transaction of the same answer,
// how long `tallywick --history` takes for a child with 10,000 sheets, and
// at 0, 100,000 and 1,000,000 answers kept: start to title and memory at the
// title with --practice, and the peak memory of --history and --history-csv.
// Prints figures beside their goals; passes or fails nothing.
//   history_bench PROGRAM [ANSWERS] [LARGEST]
#include <sqlite3.h>
#include <sys/resource.h>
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
#include "process_probe.hpp"
#include "pty_terminal.hpp"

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

// The floor: a bare C program keeping the same answer in one transaction of
// its own, with the store's settings, and nothing else.
void measureBareTransaction(const std::string& folder, int answers) {
  const std::string path = folder + "/bare.sqlite3";
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
               "CREATE TABLE answers (sheet_id INTEGER, problem INTEGER, first_addend REAL, second_addend REAL,"
               " typed TEXT, is_right INTEGER, seconds REAL, practice INTEGER, PRIMARY KEY (sheet_id, problem));",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO answers VALUES (?1, ?2, 3, 4, '7', 1, 2.5, 0)", -1, &insert, nullptr);
  std::vector<double> times;
  for (int at = 0; at < answers; ++at) {
    const auto start = Clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_int(insert, 1, at / 12);
    sqlite3_bind_int(insert, 2, 1 + at % 12);
    sqlite3_step(insert);
    sqlite3_reset(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    times.push_back(milliseconds(Clock::now() - start));
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
  std::printf("  the floor, bare C, one transaction of one answer: p50 %.3f ms   p99 %.3f ms\n", quantile(times, 0.5),
              quantile(times, 0.99));
}

// 10,000 sheets of twelve answers, written in one transaction: the history
// of a child who practised for years.
void makeLongHistory(const std::string& path, long long answers) {
  const int sheets = static_cast<int>((answers + 11) / 12);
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
    for (int p = 1; p <= 12 && (s - 1) * 12LL + p <= answers; ++p) {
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
  // The file as the version before the summaries kept it: the program's
  // first opening makes them, as it does for a history of today's.
  sqlite3_exec(db, "DROP TABLE fact_summaries; DROP TABLE child_totals; PRAGMA user_version = 2; COMMIT", nullptr,
               nullptr, nullptr);
  sqlite3_close(db);
}

// A reading command run to its end: how long it took and its peak resident
// memory (KiB).
struct CommandRun {
  double milliseconds = 0;
  long peakKib = 0;
};

// `expected`: the status it should end with (1 for a child of whom nothing is kept).
CommandRun runHistoryCommand(const std::string& program, const std::string& stateHome,
                             const char* command = "--history", int expected = 0) {
  // What this process has printed must not be printed again by the child.
  std::fflush(stdout);
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
      ::_exit(127);
    ::execl(program.c_str(), program.c_str(), command, "--child", "Ada", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  const double took = milliseconds(Clock::now() - start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expected)
    std::printf("  (%s ended with wait status %d)\n", command, status);
  return {took, usage.ru_maxrss};
}

void measureHistoryCommand(const std::string& folder, const std::string& program) {
  constexpr int kSheets = 10000;
  const std::string stateHome = folder + "/read";
  makeLongHistory(stateHome + "/tallywick/history.sqlite3", kSheets * 12LL);
  runHistoryCommand(program, stateHome);  // once to warm the page cache
  std::vector<double> times;
  for (int run = 0; run < 15; ++run)
    times.push_back(runHistoryCommand(program, stateHome).milliseconds);
  std::printf("tallywick --history, a child with %d sheets (%d answers), 15 runs:\n", kSheets, kSheets * 12);
  std::printf("  median %.1f ms   worst %.1f ms   (goal: under 200 ms)\n", quantile(times, 0.5),
              *std::max_element(times.begin(), times.end()));
}

// With --practice in a terminal: from the start to the complete title, and
// the resident memory there.
struct PracticeStart {
  double milliseconds = -1;
  long residentKib = -1;
};

PracticeStart measurePracticeStart(const std::string& program, const std::string& stateHome) {
  tallywick::e2e::ProgramStart start;
  start.program = program;
  start.arguments = {"--terminal", "--seed", "1", "--practice", "--child", "Ada"};
  start.environment = {{"XDG_STATE_HOME", stateHome}, {"SDL_AUDIODRIVER", "none"}};
  const auto began = Clock::now();
  tallywick::e2e::PtyTerminal terminal(start);
  PracticeStart figures;
  if (!terminal.waitUntilFirst(
          [&] { return terminal.rowText(20).find("HIT ANY KEY TO CONTINUE") != std::string::npos; }))
    return figures;
  figures.milliseconds = milliseconds(Clock::now() - began);
  figures.residentKib = tallywick::bench::statusKib(terminal.pid(), "VmRSS");
  terminal.send("x");  // on to the sheet, where Ctrl+C ends the drill
  terminal.waitUntil([&] { return terminal.cell(4, 4).text == "\u2588"; });
  terminal.send("\x03");
  terminal.waitForExit();
  return figures;
}

// The same figures for histories of each size, made in the program's own
// schema and migrated once by the program, as a history of today's is.
void measureSizes(const std::string& folder, const std::string& program, long long largest) {
  std::printf("By the answers kept (goals: start and memory at the title as with none; peaks under 16 MiB):\n");
  std::printf("  %10s  %18s  %16s  %18s  %22s\n", "answers", "practice: title ms", "title memory MiB",
              "--history peak MiB", "--history-csv peak MiB");
  for (const long long answers : {0LL, 100000LL, 1000000LL}) {
    if (answers > largest) break;
    const std::string stateHome = folder + "/size-" + std::to_string(answers);
    std::filesystem::create_directories(stateHome + "/tallywick");
    if (answers > 0) {
      makeLongHistory(stateHome + "/tallywick/history.sqlite3", answers);
      const auto start = Clock::now();
      { tallywick::HistoryStore migrate(stateHome + "/tallywick/history.sqlite3"); }
      std::printf("  (%lld answers: the summaries made by the migration in %.0f ms)\n", answers,
                  milliseconds(Clock::now() - start));
    }
    std::vector<double> starts;
    long resident = -1;
    for (int run = 0; run < 5; ++run) {
      const PracticeStart practice = measurePracticeStart(program, stateHome);
      starts.push_back(practice.milliseconds);
      resident = std::max(resident, practice.residentKib);
    }
    const int expected = answers == 0 ? 1 : 0;
    const CommandRun table = runHistoryCommand(program, stateHome, "--history", expected);
    const CommandRun csv = runHistoryCommand(program, stateHome, "--history-csv", expected);
    std::printf("  %10lld  %18.1f  %16.1f  %18.1f  %22.1f\n", answers, quantile(starts, 0.5),
                static_cast<double>(resident) / 1024, static_cast<double>(table.peakKib) / 1024,
                static_cast<double>(csv.peakKib) / 1024);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: history_bench PROGRAM [ANSWERS]\n");
    return 2;
  }
  const int answers = argc > 2 ? std::atoi(argv[2]) : 2000;
  const long long largest = argc > 3 ? std::atoll(argv[3]) : 1000000;
  std::string folder = (std::filesystem::temp_directory_path() / "tallywick-history-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 1;
  std::printf("History figures (files in %s):\n", folder.c_str());
  measureOneAnswer(folder, answers);
  measureBareTransaction(folder, answers);
  measureHistoryCommand(folder, argv[1]);
  measureSizes(folder, argv[1], largest);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
