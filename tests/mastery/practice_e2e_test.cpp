// --practice as a child meets it: the built program in a pseudo-terminal,
// its sheets read back from the screen through libvterm.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "drill/generate_problems.hpp"
#include "history/history_csv.hpp"
#include "pty_terminal.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

namespace fs = std::filesystem;
using e2e::ProgramStart;
using e2e::PtyTerminal;

struct Addition {
  int first = 0;
  int second = 0;
  friend bool operator==(const Addition&, const Addition&) = default;
};

// The twelve problems on the screen, in reading order: box k's addends are
// on rows 5 and 6 of its band of seven rows, within its 18 columns.
std::vector<Addition> problemsOnScreen(const PtyTerminal& terminal) {
  static const std::regex kNumber(R"((\d+))");
  std::vector<Addition> problems;
  for (int k = 0; k < 12; ++k) {
    const int row = 5 + 7 * (k / 4);
    const auto box = [&](int r) {
      std::string text;
      for (int column = 4 + 18 * (k % 4); column <= 20 + 18 * (k % 4); ++column)
        text += terminal.cell(r, column).text;
      return text;
    };
    std::smatch first;
    std::smatch second;
    const std::string top = box(row);
    const std::string bottom = box(row + 1);
    if (!std::regex_search(top, first, kNumber) || !std::regex_search(bottom, second, kNumber)) return {};
    problems.push_back({std::stoi(first[1]), std::stoi(second[1])});
  }
  return problems;
}

// The first two sheets the generator makes from `seed`.
std::vector<std::vector<Addition>> generatorsSheets(double seed) {
  testing::TestMachine machine;
  machine.console().seedRandom(seed);
  DrillState state;
  state.maxSum = kDefaultMaxSum;
  std::vector<std::vector<Addition>> sheets;
  for (int sheet = 0; sheet < 2; ++sheet) {
    generateProblems(state, machine.console());
    std::vector<Addition> problems;
    for (int i = 1; i <= kProblemsPerSheet; ++i)
      problems.push_back({static_cast<int>(state.sheet[i].first), static_cast<int>(state.sheet[i].second)});
    sheets.push_back(problems);
  }
  return sheets;
}

struct Sheets {
  std::vector<Addition> first;
  std::vector<Addition> second;
};

// Problem 1 answered wrong, F1, Space: the second sheet follows the miss.
Sheets missTheFirstThenNextSheet(const fs::path& state, int seed, bool practice) {
  ProgramStart start;
  start.program = TALLYWICK_PROGRAM;
  start.arguments = {"--terminal", "--seed", std::to_string(seed), "--child", "Ada"};
  if (practice) start.arguments.push_back("--practice");
  start.environment = {{"XDG_STATE_HOME", state.string()}};
  PtyTerminal terminal(start);
  Sheets run;
  EXPECT_TRUE(terminal.waitForText(e2e::kTitleRow, e2e::kTitleText));
  terminal.send("x");
  EXPECT_TRUE(terminal.waitUntil([&] { return problemsOnScreen(terminal).size() == 12; }));
  run.first = problemsOnScreen(terminal);
  if (run.first.empty()) return run;
  const int wrong = run.first[0].first + run.first[0].second + 1;
  terminal.send(std::to_string(wrong) + "\r");
  EXPECT_TRUE(terminal.waitUntil([&] { return terminal.rowText(8).find("wrong") != std::string::npos; }));
  terminal.send("\x1bOP");  // F1 stops the clock: the sheet is done
  EXPECT_TRUE(terminal.waitUntil([&] { return terminal.title().find("Space") != std::string::npos; }));
  terminal.send(" ");
  EXPECT_TRUE(terminal.waitUntil([&] {
    const std::vector<Addition> now = problemsOnScreen(terminal);
    return now.size() == 12 && terminal.rowText(8).find("wrong") == std::string::npos;
  }));
  run.second = problemsOnScreen(terminal);
  // With the practice, the second sheet is answered right up to the missed
  // fact, so that the history has its answer there.
  const auto back = std::find(run.second.begin(), run.second.end(), run.first[0]);
  if (practice && back != run.second.end()) {
    const int last = static_cast<int>(back - run.second.begin());
    for (int k = 0; k <= last; ++k)
      terminal.send(std::to_string(run.second[static_cast<std::size_t>(k)].first +
                                   run.second[static_cast<std::size_t>(k)].second) +
                    "\r");
    const int heartsRow = 8 + 7 * (last / 4);
    EXPECT_TRUE(terminal.waitUntil([&] {
      std::string box;
      for (int column = 4 + 18 * (last % 4); column <= 20 + 18 * (last % 4); ++column)
        box += terminal.cell(heartsRow, column).text;
      return box.find("\u2665") != std::string::npos;
    }));
  }
  terminal.send("\x03");
  const std::optional<int> status = terminal.waitForExit();
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  return run;
}

// What --history-csv prints of Ada's history in `state`.
std::string historyCsvOf(const fs::path& state) {
  const std::string command =
      "XDG_STATE_HOME='" + state.string() + "' " + TALLYWICK_PROGRAM + " --history-csv --child Ada";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string text;
  if (pipe == nullptr) return text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, got);
  ::pclose(pipe);
  return text;
}

class PracticeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = fs::temp_directory_path() / "tallywick-practice-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    state_ = pattern;
  }
  void TearDown() override { fs::remove_all(state_); }
  fs::path state_;
};

// Over several seeds: with --practice the fact missed on a sheet stands on
// the next one, once; without it, after the same history, both sheets are
// the generator's own for the seed.
TEST_F(PracticeProgram, TheMissComesBackOnlyWithPractice) {
  for (const int seed : {1, 7, 2027}) {
    SCOPED_TRACE(seed);
    const fs::path state = state_ / std::to_string(seed);
    const Sheets practised = missTheFirstThenNextSheet(state, seed, true);
    ASSERT_EQ(practised.first.size(), 12u);
    ASSERT_EQ(practised.second.size(), 12u);
    const Addition missed = practised.first[0];
    EXPECT_EQ(std::count(practised.second.begin(), practised.second.end(), missed), 1);
    for (const Addition& a : practised.second)
      EXPECT_LE(a.first + a.second, 10);

    // The history marks the practised answer, and only answers of the
    // second sheet can be practice of the first's miss.
    const CsvImport kept = parseHistoryCsv(historyCsvOf(state));
    const auto answer = std::find_if(kept.answers.begin(), kept.answers.end(), [&](const KeptAnswer& a) {
      return a.sheet.sheet == 2 && a.first == missed.first && a.second == missed.second;
    });
    ASSERT_NE(answer, kept.answers.end());
    EXPECT_TRUE(answer->practice);
    EXPECT_TRUE(answer->right);
    EXPECT_EQ(std::count_if(kept.answers.begin(), kept.answers.end(), [](const KeptAnswer& a) { return a.practice; }),
              std::count_if(kept.answers.begin(), kept.answers.end(), [&](const KeptAnswer& a) {
                return a.sheet.sheet == 2 && a.practice;
              }) + (kept.answers.front().practice ? 1 : 0));

    const Sheets ordinary = missTheFirstThenNextSheet(state, seed, false);
    const std::vector<std::vector<Addition>> expected = generatorsSheets(seed);
    EXPECT_EQ(ordinary.first, expected[0]);
    EXPECT_EQ(ordinary.second, expected[1]);
  }
}

// --seed with --practice repeats a run exactly, given the same history: two
// copies of one history, the same seed, the same sheets.
TEST_F(PracticeProgram, SeedRepeatsGivenTheSameHistory) {
  const fs::path history = state_ / "history";
  missTheFirstThenNextSheet(history, 5, true);
  fs::copy(history, state_ / "one", fs::copy_options::recursive);
  fs::copy(history, state_ / "two", fs::copy_options::recursive);
  const Sheets one = missTheFirstThenNextSheet(state_ / "one", 9, true);
  const Sheets two = missTheFirstThenNextSheet(state_ / "two", 9, true);
  ASSERT_EQ(one.first.size(), 12u);
  EXPECT_EQ(one.first, two.first);
  EXPECT_EQ(one.second, two.second);
  EXPECT_NE(one.first, generatorsSheets(9)[0]) << "the practice had facts to place";
}

// With --no-history there is nothing to learn from: the sheets are the
// generator's, and after the end one line on standard error says so.
TEST_F(PracticeProgram, WithoutHistoryTheSheetsAreOrdinaryAndItSaysSo) {
  ProgramStart start;
  start.program = TALLYWICK_PROGRAM;
  start.arguments = {"--terminal", "--seed", "7", "--practice", "--no-history"};
  start.environment = {{"XDG_STATE_HOME", state_.string()}};
  PtyTerminal terminal(start);
  ASSERT_TRUE(terminal.waitForText(e2e::kTitleRow, e2e::kTitleText));
  terminal.send("x");
  ASSERT_TRUE(terminal.waitUntil([&] { return problemsOnScreen(terminal).size() == 12; }));
  EXPECT_EQ(problemsOnScreen(terminal), generatorsSheets(7)[0]);
  EXPECT_EQ(terminal.output().find("--practice"), std::string::npos) << "nothing said while the drill runs";
  terminal.send("\x03");
  const std::optional<int> status = terminal.waitForExit();
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_NE(terminal.output().find("--practice: with --no-history there is nothing to learn from, so the sheets were "
                                   "ordinary"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(state_ / "tallywick")) << "nothing kept";
}

}  // namespace
}  // namespace tallywick
