// --history and --history-csv as the program prints them, from a real file.
#include "program/history_commands.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "history/history_csv.hpp"
#include "history/history_store.hpp"
#include "history/time_stamp.hpp"
#include "support/scratch_folder.hpp"

namespace tallywick {
namespace {

using testing::ScratchFolder;

// What --history prints of the history the test below keeps.
constexpr const char* kTableOfAda =
    "Sheets of Ada, oldest first:\n"
    "\n"
    "Date        Time   Largest sum  Score  Seconds  Seed and sheet\n"
    "2027-01-04  17:05           10  11/12       31  seed 1, sheet 1\n"
    "2027-01-05  08:00           20      -        -  seed 1, sheet 2  1 practised  left early (the program was "
    "stopped)\n"
    "\n"
    "Last 7 days: 2 sheets on 2 days.\n"
    "Last 30 days: 2 sheets on 2 days.\n"
    "Best score: 11 of 12.\n"
    "Best time: 31 seconds.\n"
    "Most often wrong: 7 + 5 (2 times).\n"
    // The map of the facts, up to Ada's largest sum of 20.
    "\n"
    "Facts:\n"
    "  . not seen    never asked\n"
    "  x missed      wrong last time\n"
    "  s slow        right last time, but beyond the thinking time\n"
    "  o right once  right once within the thinking time, not yet twice in a row\n"
    "  # known       right twice in a row, each within the thinking time\n"
    "  Thinking time: 2 s, the child's own typing time for the digits taken away.\n"
    "          second addend across\n"
    "                    1\n"
    "          01234567890123456789\n"
    "first  0  ....................\n"
    "       1  .#..................\n"
    "       2  ...................\n"
    "       3  ..................\n"
    "       4  .................\n"
    "       5  ................\n"
    "       6  ...............\n"
    "       7  .....x........\n"
    "       8  .............\n"
    "       9  ............\n"
    "      10  ...........\n"
    "      11  ..........\n"
    "      12  .........\n"
    "      13  ........\n"
    "      14  .......\n"
    "      15  ......\n"
    "      16  .....\n"
    "      17  ....\n"
    "      18  ...\n"
    "      19  ..\n";

// Two sheets of Ada and one of Bo are kept, then read back both ways: the table as exact text, the
// CSV through the parser of the import. Nothing of Bo's wrong 9 + 9 may show up in either.
TEST(HistoryCommands, TableAndSummaryOfOneChild) {
  ScratchFolder folder;
  const HistoryPath where{folder / "tallywick/history.sqlite3", {}};
  {
    // The store lives in a block of its own, so it is destroyed before the commands open the same
    // file.
    HistoryStore store(where.file);
    const SheetStart first{"Ada", "2027-01-04T17:05:09+01:00", 1, 1, 10};
    // Passing no row starts a new sheet, and the number returned is what ties the later answers
    // and the sheet's end to it. This wrong 7 + 5 is the sheet's one miss.
    const std::int64_t row = store.keepAnswer(first, std::nullopt, JudgedAnswer{1, 7, 5, "11", false, 4.5, false});
    // Eleven right answers to 1 + 1, one second each, bring the score to 11 of 12. They also make
    // the single "#" in the map, at first addend 1 and second addend 1.
    for (int p = 2; p <= 12; ++p)
      store.keepAnswer(first, row, JudgedAnswer{p, 1, 1, "2", true, 1, false});
    store.keepSheetEnd(row, SheetFinish{11, 31, false, SheetEnd::AllJudged});
    const SheetStart second{"Ada", "2027-01-05T08:00:00+01:00", 1, 2, 20};
    // This sheet never gets a keepSheetEnd, so the table shows dashes for score and seconds and
    // says it was left early. Its one answer counts as practised, and is the second miss behind "7
    // + 5 (2 times)".
    store.keepAnswer(second, std::nullopt, JudgedAnswer{1, 7, 5, "", false, 2, true});  // the practice's
    store.keepAnswer(SheetStart{"Bo", "2027-01-05T08:00:00+01:00", 2, 1, 10}, std::nullopt,
                     JudgedAnswer{1, 9, 9, "1", false, 2, false});
  }
  // A fixed time, so that both sheets stay within the last 7 and 30 days whenever the test is run.
  const std::int64_t now = *secondsOfTimeStamp("2027-01-05T12:00:00+01:00");
  const HistoryOutput table = historyCommandOutput(HistoryCommand::Table, "Ada", where, now);
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.message, "");
  EXPECT_EQ(table.text, kTableOfAda);

  const HistoryOutput csv = historyCommandOutput(HistoryCommand::Csv, "Ada", where, now);
  const CsvImport back = parseHistoryCsv(csv.text);
  // Twelve answers of the first sheet and one of the second. It is an ASSERT because the lines
  // below index up to 12.
  ASSERT_EQ(back.answers.size(), 13u);
  EXPECT_EQ(back.answers[0].typed, "11");
  EXPECT_EQ(back.answers[0].sheet.end, SheetEnd::AllJudged);
  EXPECT_EQ(back.answers[12].sheet.largestSum, 20);
  EXPECT_EQ(csv.message, "");
}

// A child of whom nothing is kept is status 1 and one sentence naming the
// children kept, the closest first, for the table and the CSV alike.
TEST(HistoryCommands, AChildNotKeptIsSaidWithTheChildrenKept) {
  ScratchFolder folder;
  // Three states are set up: a file with five children, a path whose folder does not exist, and
  // further down no path at all.
  const HistoryPath where{folder / "tallywick/history.sqlite3", {}};
  const HistoryPath empty{folder / "empty/history.sqlite3", {}};
  {
    HistoryStore store(where.file);
    for (const char* name : {"Ada", "Bob", "child", "Ann Marie", "Bo"})
      store.keepAnswer(SheetStart{name, "2027-01-05T08:00:00+01:00", 1, 1, 10}, std::nullopt,
                       JudgedAnswer{1, 1, 1, "2", true, 1, false});
  }
  // "ada" and "annmarie" differ from a kept name in capitals and blanks alone, and get a "Did you
  // mean". "Bop" is one letter from both Bo and Bob and gets no such question, though those two
  // still head the list. The name "child" is shown as "the child with no name", both when asked
  // for and when listed.
  const struct {
    std::string child;
    // Null stands for the case without a history file, which the loop replaces by nowhere.
    const HistoryPath* where;
    std::string said;
  } cases[] = {
      {"ada", &where,
       "No history is kept for ada. Did you mean Ada? The children kept: Ada, Bo, Bob, the child with no name, Ann "
       "Marie."},
      {"annmarie", &where,
       "No history is kept for annmarie. Did you mean Ann Marie? The children kept: Ann Marie, Ada, Bo, Bob, the "
       "child with no name."},
      {"Bop", &where,
       "No history is kept for Bop. The children kept: Bo, Bob, Ada, the child with no name, Ann Marie."},
      {"Ada", &empty, "No history is kept for Ada yet. No child's history is kept yet."},
      {"child", &empty, "No history is kept for the child with no name yet. No child's history is kept yet."},
      {"Ada", nullptr, "No history is kept for Ada yet. No child's history is kept yet."},
  };
  // No file, and text in the second member, which the other paths leave empty.
  const HistoryPath nowhere{{}, "no home"};
  for (const auto& c : cases) {
    const HistoryPath& at = c.where != nullptr ? *c.where : nowhere;
    EXPECT_EQ(childNotKeptSentence(at, c.child), c.said) << c.child;
    // Both commands must print nothing as text and put the sentence in the message, so a CSV sent
    // to a file does not get prose in it.
    for (const HistoryCommand command : {HistoryCommand::Table, HistoryCommand::Csv}) {
      const HistoryOutput out = historyCommandOutput(command, c.child, at, 0);
      EXPECT_EQ(out.status, 1) << c.child;
      EXPECT_EQ(out.text, "") << c.child;
      EXPECT_EQ(out.message, c.said) << c.child;
    }
  }
  // No sentence at all for a child who is kept, the default name "child" included.
  EXPECT_EQ(childNotKeptSentence(where, "Ada"), std::nullopt);
  EXPECT_EQ(childNotKeptSentence(where, "child"), std::nullopt);
  // This has to come after the loop, which is what reads through the path in that folder.
  EXPECT_FALSE(std::filesystem::exists(folder / "empty"));  // a reader makes nothing

  const HistoryOutput table = historyCommandOutput(HistoryCommand::Table, "child", where, 0);
  EXPECT_EQ(table.text.substr(0, table.text.find('\n')), "Sheets of the child with no name, oldest first:");
}

TEST(HistoryCommands, TheChildrenKeptWithTheirSheetsAndLastDay) {
  ScratchFolder folder;
  const HistoryPath where{folder / "history.sqlite3", {}};
  // Asked before the file exists: a missing history is an ordinary answer, not an error.
  EXPECT_EQ(childrenCommandOutput(where).text, "No child's history is kept yet.\n");
  {
    HistoryStore store(where.file);
    // Passes no row, so each call makes a new sheet, with a single answer in it.
    const auto sheet = [&](const char* name, const char* started, int number) {
      store.keepAnswer(SheetStart{name, started, 1, number, 10}, std::nullopt,
                       JudgedAnswer{1, 1, 1, "2", true, 1, false});
    };
    // Kept in neither name nor date order, so the sorted list below cannot come from the order of
    // writing; the child with no name is last.
    sheet("Bo", "2027-01-03T08:00:00+01:00", 1);
    sheet("Ada", "2027-01-02T08:00:00+01:00", 1);
    // With its offset of -05:00 this moment is already 04:30 on the 5th in UTC. The list must
    // still say 2027-01-04, the day written in the stamp where the child sat.
    sheet("child", "2027-01-04T23:30:00-05:00", 1);
    sheet("Ada", "2027-01-05T08:00:00+01:00", 2);
  }
  const HistoryOutput out = childrenCommandOutput(where);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.message, "");
  EXPECT_EQ(out.text,
            "Children kept, with their sheets and last day:\n"
            "  Ada: 2 sheets, last on 2027-01-05\n"
            "  Bo: 1 sheet, last on 2027-01-03\n"
            "  the child with no name: 1 sheet, last on 2027-01-04\n");
  // Unlike a missing file, one that is there but is no history gives status 1.
  testing::writeFile(folder / "other.sqlite3", "not a history");
  EXPECT_EQ(childrenCommandOutput(HistoryPath{folder / "other.sqlite3", {}}).status, 1);
}

TEST(HistoryCommands, AFileThatCannotBeReadIsStatus1AndLeftAlone) {
  ScratchFolder folder;
  const HistoryPath where{folder / "history.sqlite3", {}};
  // The size of a common database page, but without the header SQLite looks for, so opening it as
  // a database cannot succeed.
  testing::writeFile(where.file, std::string(4096, 'q'));
  const HistoryOutput out = historyCommandOutput(HistoryCommand::Table, "Ada", where, 0);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.text, "");
  EXPECT_NE(out.message.find("the history cannot be read"), std::string::npos) << out.message;
  EXPECT_NE(out.message.find(where.file), std::string::npos) << out.message;
  // The bytes are compared whole: a file that cannot be read must not be replaced, emptied or
  // repaired by a command that reads.
  EXPECT_EQ(testing::fileBytes(where.file), std::string(4096, 'q'));
}

// A whole sheet of Ada (12 answers) and the first answer of a second.
void keepTwoSheets(const std::string& file) {
  HistoryStore store(file);
  const SheetStart first{"Ada", "2027-01-04T17:05:09+01:00", 1, 1, 10};
  // Empty for the first answer, which makes the sheet; after that each call is given the number
  // the call before returned, so all twelve land in one sheet.
  std::optional<std::int64_t> row;
  for (int p = 1; p <= 12; ++p)
    row = store.keepAnswer(first, row, JudgedAnswer{p, 1, 1, "2", true, 1, false});
  // The loop has run at least once, so row holds a number here.
  store.keepSheetEnd(*row, SheetFinish{12, 31, false, SheetEnd::AllJudged});
  // In a new file the two sheets get the numbers 1 and 2, which the SQL of the cases below relies
  // on. This one has one answer and no end.
  store.keepAnswer(SheetStart{"Ada", "2027-01-05T08:00:00+01:00", 1, 2, 20}, std::nullopt,
                   JudgedAnswer{1, 7, 5, "12", true, 2, false});
}

// Changes the file as a hand or another program might, past its checks.
void changeFile(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // In a helper an ASSERT returns from the helper alone; the test that called it goes on, already
  // marked as failed.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string all = "PRAGMA ignore_check_constraints = ON;" + sql;
  ASSERT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A value the drill never writes leaves out its row (a sheet with its
// answers), says so in one line, and the rest is printed as ever.
TEST(HistoryCommands, AValueTheDrillNeverWritesLeavesOutItsRow) {
  // Each statement puts one bad value into the file: a wrong type, a number out of range, or a
  // text that is not one of those known. The message must name the table row and the column.
  const struct {
    const char* sql;
    // 12 when the row of sheet 1 is bad, since its answers go with it; 1 when it is sheet 2, which
    // has one answer, or a single answer.
    std::size_t leftOut;  // of the 13 answers
    // The start of the reason or a part of it, searched for in the message and not compared whole.
    const char* why;
  } cases[] = {
      {"UPDATE sheets SET started = 'yesterday' WHERE id = 2", 1, "sheet 2: started: not a date"},
      {"UPDATE sheets SET started = x'1b5b324a' WHERE id = 2", 1, "sheet 2: started: not text"},
      {"UPDATE sheets SET largest_sum = 1e308 WHERE id = 1", 12, "sheet 1: largest_sum: not a number from"},
      {"UPDATE sheets SET seed = 'x' WHERE id = 1", 12, "sheet 1: seed"},
      {"UPDATE sheets SET sheet = 0 WHERE id = 1", 12, "sheet 1: sheet"},
      {"UPDATE sheets SET score = 13 WHERE id = 1", 12, "sheet 1: score"},
      {"UPDATE sheets SET elapsed_seconds = 99999999 WHERE id = 1", 12, "sheet 1: elapsed_seconds"},
      {"UPDATE sheets SET clock_stopped = 2 WHERE id = 1", 12, "sheet 1: clock_stopped"},
      {"UPDATE sheets SET ended = 'later' WHERE id = 1", 12, "sheet 1: ended"},
      {"UPDATE answers SET seconds = 1e37 WHERE sheet_id = 1 AND problem = 3", 1, "answer of sheet 1: seconds"},
      {"UPDATE answers SET seconds = -1 WHERE sheet_id = 1 AND problem = 3", 1, "answer of sheet 1: seconds"},
      {"UPDATE answers SET typed = 'x' || char(27) || '[2J' WHERE sheet_id = 2", 1, "answer of sheet 2: typed"},
      {"UPDATE answers SET first_addend = 'seven' WHERE sheet_id = 2", 1, "answer of sheet 2: first_addend"},
      {"UPDATE answers SET second_addend = 0.5 WHERE sheet_id = 2", 1, "answer of sheet 2: second"},
      {"UPDATE answers SET is_right = 2 WHERE sheet_id = 2", 1, "answer of sheet 2: is_right"},
      {"UPDATE answers SET problem = 13 WHERE sheet_id = 2", 1, "answer of sheet 2: problem"},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so the damage of one does not reach the next.
    ScratchFolder folder;
    const HistoryPath where{folder / "history.sqlite3", {}};
    keepTwoSheets(where.file);
    changeFile(where.file, c.sql);
    for (const HistoryCommand command : {HistoryCommand::Table, HistoryCommand::Csv}) {
      const HistoryOutput out = historyCommandOutput(command, "Ada", where, 0);
      // Leaving rows out is not a failure: the status stays 0 and the remark goes into the
      // message, apart from the text.
      EXPECT_EQ(out.status, 0) << c.sql;
      EXPECT_NE(out.message.find(" of the history could not be read and were left out"), std::string::npos)
          << c.sql << "\n"
          << out.message;
      EXPECT_NE(out.message.find(c.why), std::string::npos) << c.sql << "\n" << out.message;
      // One line even when twelve answers are lost, and no line end of its own.
      EXPECT_EQ(std::count(out.message.begin(), out.message.end(), '\n'), 0) << out.message;
      if (command == HistoryCommand::Csv) {
        // Reading the CSV back counts what was printed: 13 - 12 leaves the one answer of sheet 2,
        // 13 - 1 leaves 12.
        EXPECT_EQ(parseHistoryCsv(out.text).answers.size(), 13 - c.leftOut) << c.sql;
      } else {
        EXPECT_NE(out.text.find("Sheets of Ada"), std::string::npos) << c.sql;
      }
    }
  }
}

TEST(HistoryCommands, ControlCharactersAreShownToATerminal) {
  const struct {
    // A string with a length of its own: the last case holds a zero byte, and built from the bare
    // literal it would end there.
    std::string text;
    std::string shown;
  } cases[] = {
      {"Ada,7\r\n", "Ada,7\r\n"},
      {"a\nb\n", "a\nb\n"},
      {"\x1b]0;owned\x07title", "\\x1b]0;owned\\x07title"},
      {"clear\x1b[2J", "clear\\x1b[2J"},
      {"cr\ralone", "cr\\x0dalone"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\u009b2J"},
      {"Zo\xc3\xab \xc2\xa0", "Zo\xc3\xab \xc2\xa0"},  // letters and the no-break space stay
      {std::string("nul\0!", 5), "nul\\x00!"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(visibleOnATerminal(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace tallywick
