// The history as a user meets it: the built program in a pseudo-terminal,
// its file read back by the sqlite3 tool and by the program's own --history
// commands. Each test keeps its history in a folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "history/history_store.hpp"
#include "pty_terminal.hpp"
#include "support/scratch_folder.hpp"

namespace tallywick::e2e {
namespace {

using tallywick::testing::fileBytes;
using tallywick::testing::ScratchFolder;
using tallywick::testing::writeFile;

// The program's standard output and error and its exit status, run without a
// terminal.
struct CommandRun {
  std::string output;
  int status = -1;
};

// `streams`: a redirection of the command's output, by default the error
// output with the standard output.
CommandRun runCommand(const std::string& command, const std::string& streams = "2>&1") {
  CommandRun run;
  FILE* pipe = ::popen((command + " " + streams + " </dev/null").c_str(), "r");
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    run.output.append(buffer, got);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// One value read by SQLite's own command-line tool.
std::string query(const std::string& file, const std::string& sql) {
  CommandRun run = runCommand("sqlite3 '" + file + "' \"" + sql + "\"");
  while (!run.output.empty() && run.output.back() == '\n')
    run.output.pop_back();
  return run.output;
}

class History : public ::testing::Test {
 protected:
  std::string stateHome() const { return folder.path.string(); }
  std::string file() const { return folder / "tallywick/history.sqlite3"; }

  ProgramStart drill(std::vector<std::string> more = {}) const {
    ProgramStart start = seededDrill(TALLYWICK_PROGRAM);
    start.arguments.insert(start.arguments.end(), more.begin(), more.end());
    start.environment = {{"XDG_STATE_HOME", stateHome()}, {"HOME", folder / "home"}};
    return start;
  }

  CommandRun command(const std::string& arguments, const std::string& streams = "2>&1") const {
    return runCommand("XDG_STATE_HOME='" + stateHome() + "' " + TALLYWICK_PROGRAM + " " + arguments, streams);
  }

  ScratchFolder folder;
};

int wrongMarksOnScreen(const PtyTerminal& terminal) {
  const std::string screen = terminal.screenText();
  int count = 0;
  for (std::size_t at = screen.find("wrong"); at != std::string::npos; at = screen.find("wrong", at + 1))
    ++count;
  return count;
}

void startFirstSheet(PtyTerminal& terminal) {
  ASSERT_TRUE(terminal.waitForText(kTitleRow, kTitleText)) << terminal.screenText();
  terminal.send("x");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(4, 4).text == "\u2588"; })) << terminal.screenText();
}

// Enter alone, problem after problem: each is wrong, and its mark shows once
// it has been judged.
void answerWrongly(PtyTerminal& terminal, int problems) {
  const int before = wrongMarksOnScreen(terminal);
  for (int k = 1; k <= problems; ++k) {
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitUntil([&] { return wrongMarksOnScreen(terminal) == before + k; }))
        << k << "\n"
        << terminal.screenText();
  }
}

int exitStatusOf(PtyTerminal& terminal) {
  const std::optional<int> status = terminal.waitForExit();
  if (!status || !WIFEXITED(*status)) return -1;
  return WEXITSTATUS(*status);
}

// Every line the program wrote after it gave the terminal back.
std::string linesAfterTheEnd(const PtyTerminal& terminal) {
  const std::string& output = terminal.output();
  const std::size_t at = output.rfind("tallywick: ");
  return at == std::string::npos ? std::string{} : output.substr(at);
}

TEST_F(History, KillMidSheetKeepsEveryJudgedAnswer) {
  PtyTerminal terminal(drill({"--child", "Ada"}));
  startFirstSheet(terminal);
  terminal.send("4\r");  // 2 + 2, right
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(8, 14).text == "\u2665"; })) << terminal.screenText();
  answerWrongly(terminal, 2);
  terminal.send("12");  // the fourth, being typed
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.screenText().find("12") != std::string::npos; }));
  ::kill(terminal.pid(), SIGKILL);
  terminal.waitForExit();

  EXPECT_EQ(query(file(), "SELECT count(*) FROM answers"), "3");
  EXPECT_EQ(query(file(), "SELECT group_concat(typed || ':' || is_right, ' ') FROM answers ORDER BY problem"),
            "4:1 :0 :0");
  EXPECT_EQ(query(file(), "SELECT child || ' ' || seed || ' ' || sheet || ' ' || ended FROM sheets"),
            "Ada 1.0 1 running");
  const CommandRun csv = command("--history-csv --child Ada");
  EXPECT_EQ(csv.status, 0) << csv.output;
  EXPECT_NE(csv.output.find("Ada,"), std::string::npos) << csv.output;
  EXPECT_EQ(std::count(csv.output.begin(), csv.output.end(), '\n'), 4) << csv.output;
}

// The usual end of a day's drill: the last sheet done, and the terminal
// closed or the program stopped before Space. The sheet is kept whole, with
// the score and the time that its header shows.
TEST_F(History, ASheetStoppedAtItsEndIsKeptWhole) {
  PtyTerminal terminal(drill({"--child", "Ada"}));
  startFirstSheet(terminal);
  terminal.send("4\r");  // 2 + 2, right
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(8, 14).text == "\u2665"; })) << terminal.screenText();
  answerWrongly(terminal, 11);
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.title().starts_with("Space:"); })) << terminal.title();
  const std::string shownTime = [&] {
    std::string field = terminal.rowText(2).substr(55, 6);
    return field.substr(field.find_first_not_of(' '), field.find_last_not_of(' ') - field.find_first_not_of(' ') + 1);
  }();
  ::kill(terminal.pid(), SIGTERM);
  terminal.waitForExit();

  EXPECT_EQ(query(file(), "SELECT score || ' ' || elapsed_seconds || ' ' || ended FROM sheets"),
            "1.0 " + shownTime + " all-judged");
  const CommandRun table = command("--history --child Ada");
  EXPECT_EQ(table.status, 0) << table.output;
  const std::string row = table.output.substr(table.output.find("\n20") + 1);
  EXPECT_NE(row.find("  1/12  " + std::string(7 - shownTime.size(), ' ') + shownTime + "  seed 1, sheet 1\n"),
            std::string::npos)
      << table.output;
  EXPECT_EQ(row.find("left early"), std::string::npos) << table.output;
}

TEST_F(History, TwoDrillsAtOnceKeepEveryAnswer) {
  PtyTerminal first(drill({"--child", "Ada"}));
  PtyTerminal second(drill({"--child", "Ada"}));
  startFirstSheet(first);
  startFirstSheet(second);
  for (int round = 0; round < 6; ++round) {
    answerWrongly(first, 2);
    answerWrongly(second, 2);
  }
  first.send("\x1b");
  second.send("\x1b");
  EXPECT_EQ(exitStatusOf(first), 0);
  EXPECT_EQ(exitStatusOf(second), 0);
  EXPECT_EQ(linesAfterTheEnd(first), "");
  EXPECT_EQ(query(file(), "SELECT count(*) FROM answers"), "24");
  EXPECT_EQ(query(file(), "SELECT group_concat(ended, ' ') FROM sheets"), "all-judged all-judged");
  const CommandRun table = command("--history --child Ada");
  EXPECT_EQ(table.status, 0);
  EXPECT_NE(table.output.find("Last 7 days: 2 sheets on 1 day."), std::string::npos) << table.output;
  EXPECT_NE(table.output.find("2 + 2 (2 times)"), std::string::npos) << table.output;
}

// The summaries kept beside the answers are those that adding the kept
// answers one by one makes.
void expectSummariesOfTheAnswers(const std::string& file, const std::string& child, const std::string& when) {
  HistoryStore store(file);
  FactSummaries folded;
  for (const KeptAnswer& answer : store.answersOf(child))
    addKeptAnswer(folded, answer);
  LeftOut leftOut;
  EXPECT_EQ(store.factSummariesOf(child, leftOut), folded) << child << ", " << when;
  EXPECT_EQ(leftOut.rows, 0u) << when;
}

// kill -9 at moments of no choosing, a judgement's write among them: every
// time, the summaries are those of the answers kept.
TEST_F(History, KilledAtAnyMomentTheSummariesMatchTheAnswers) {
  std::mt19937 random(20270104);
  for (int run = 1; run <= 8; ++run) {
    PtyTerminal terminal(drill({"--child", "Ada"}));
    startFirstSheet(terminal);
    const int answers = 1 + static_cast<int>(random() % 6);
    for (int k = 1; k <= answers; ++k)
      terminal.send(random() % 2 == 0 ? "\r" : std::to_string(random() % 12) + "\r");
    // Before, within or after the writes of the last answers.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 300000));
    ::kill(terminal.pid(), SIGKILL);
    terminal.waitForExit();
    expectSummariesOfTheAnswers(file(), "Ada", "run " + std::to_string(run));
  }
  // The kills fell after some judgements and before others.
  const int kept = std::stoi(query(file(), "SELECT count(*) FROM answers"));
  EXPECT_GT(kept, 8);
  EXPECT_LT(kept, 8 * 6);
}

TEST_F(History, TwoChildrenAtOnceKeepTheirSummaries) {
  PtyTerminal first(drill({"--child", "Ada"}));
  PtyTerminal second(drill({"--child", "Bo"}));
  startFirstSheet(first);
  startFirstSheet(second);
  first.send("4\r");  // 2 + 2, right
  ASSERT_TRUE(first.waitUntil([&] { return first.cell(8, 14).text == "\u2665"; })) << first.screenText();
  answerWrongly(second, 1);
  for (int round = 0; round < 11; ++round) {
    answerWrongly(first, 1);
    answerWrongly(second, 1);
  }
  first.send("\x1b");
  second.send("\x1b");
  EXPECT_EQ(exitStatusOf(first), 0);
  EXPECT_EQ(exitStatusOf(second), 0);
  EXPECT_EQ(query(file(), "SELECT count(*) FROM answers"), "24");
  expectSummariesOfTheAnswers(file(), "Ada", "two at once");
  expectSummariesOfTheAnswers(file(), "Bo", "two at once");
  EXPECT_EQ(query(file(),
                  "SELECT right_count FROM fact_summaries WHERE child = 'Ada'"
                  " AND first_addend = 2 AND second_addend = 2"),
            "1");
}

TEST_F(History, AStoreThatCannotBeWrittenLeavesTheDrillAsItIsAndOneLine) {
  writeFile(folder / "tallywick", "a file where the folder would be");
  PtyTerminal terminal(drill());
  startFirstSheet(terminal);
  terminal.send("4\r");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(8, 14).text == "\u2665"; })) << terminal.screenText();
  answerWrongly(terminal, 1);
  terminal.send("\x1bOP");  // F1
  terminal.pump(std::chrono::milliseconds(100));
  terminal.send("\x1b");
  EXPECT_EQ(exitStatusOf(terminal), 0);
  // The sheet as the drill left it, its two judgements in view.
  EXPECT_NE(terminal.screenText().find("4 \u2665\u2665"), std::string::npos) << terminal.screenText();
  EXPECT_EQ(wrongMarksOnScreen(terminal), 1) << terminal.screenText();
  EXPECT_EQ(linesAfterTheEnd(terminal),
            "tallywick: the history was not kept: " + (folder / "tallywick") + " is not a folder (" + file() + ")\r\n");
  EXPECT_EQ(fileBytes(folder / "tallywick"), "a file where the folder would be");
}

TEST_F(History, ADamagedFileIsMovedAsideAndSaidOnce) {
  std::filesystem::create_directory(folder / "tallywick");
  const std::string bytes(8192, '\x5a');
  writeFile(file(), bytes);
  PtyTerminal terminal(drill());
  startFirstSheet(terminal);
  answerWrongly(terminal, 1);
  terminal.send("\x03");  // Ctrl+C
  EXPECT_EQ(exitStatusOf(terminal), 0);
  const std::string line = linesAfterTheEnd(terminal);
  EXPECT_EQ(
      line.rfind("tallywick: the history file was not a history file and was moved to " + file() + ".not-a-database-",
                 0),
      0u)
      << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  std::string moved;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "tallywick"))
    if (entry.path().filename().string().find(".not-a-database-") != std::string::npos &&
        !entry.path().string().ends_with("-wal") && !entry.path().string().ends_with("-shm"))
      moved = entry.path().string();
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(fileBytes(moved), bytes);
  EXPECT_EQ(query(file(), "SELECT ended || ' ' || count(*) FROM sheets JOIN answers ON sheet_id = id"), "break 1");
}

// A file from a newer version of the program: the drill runs, the file is
// left exactly as it was, and one line says why nothing was kept.
TEST_F(History, ANewerFileIsLeftAlone) {
  std::filesystem::create_directory(folder / "tallywick");
  query(file(), "CREATE TABLE later (x); PRAGMA user_version = 7;");
  const std::string bytes = fileBytes(file());
  PtyTerminal terminal(drill());
  startFirstSheet(terminal);
  answerWrongly(terminal, 1);
  terminal.send("\x03");
  EXPECT_EQ(exitStatusOf(terminal), 0);
  EXPECT_EQ(linesAfterTheEnd(terminal),
            "tallywick: the history was not kept: it was written by a newer version of "
            "tallywick (" +
                file() + ")\r\n");
  EXPECT_EQ(fileBytes(file()), bytes);
  EXPECT_EQ(query(file(), "PRAGMA user_version"), "7");
}

TEST_F(History, NoHistoryOpensNothing) {
  PtyTerminal terminal(drill({"--no-history"}));
  startFirstSheet(terminal);
  answerWrongly(terminal, 2);
  terminal.send("\x03");
  EXPECT_EQ(exitStatusOf(terminal), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "tallywick"));
  EXPECT_EQ(linesAfterTheEnd(terminal), "");
}

TEST_F(History, ReadingCommandsNeedNoTerminal) {
  // A child of whom nothing is kept: status 1 and the sentence, nothing printed.
  const CommandRun none = command("--history --child 'Zoë'", "2>&1 >/dev/null");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.output, "tallywick: No history is kept for Zoë yet. No child's history is kept yet.\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "tallywick"));
  const CommandRun csv = command("--history-csv", "2>/dev/null");
  EXPECT_EQ(csv.status, 1);
  EXPECT_EQ(csv.output, "");
  const CommandRun said = command("--history-csv", "2>&1 >/dev/null");
  EXPECT_EQ(said.output,
            "tallywick: No history is kept for the child with no name yet. No child's history is kept yet.\n");
  const CommandRun bad = command("--history --child ''");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("--child: a child's name cannot be empty"), std::string::npos) << bad.output;
}

}  // namespace
}  // namespace tallywick::e2e
