// --import-csv: an export merged into this computer's history, each answer
// once, and a file that is not an export refused with nothing written.
#include "program/import_command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "history/history_csv.hpp"
#include "history/history_store.hpp"
#include "support/scratch_folder.hpp"

namespace tallywick {
namespace {

namespace fs = std::filesystem;

// Ada's two sheets as the page keeps them: the first done to the end, the
// second left after three answers.
std::vector<KeptAnswer> adasSheets() {
  std::vector<KeptAnswer> answers;
  for (int sheet = 1; sheet <= 2; ++sheet) {
    KeptSheet kept;
    kept.child = "Ada";
    kept.started = sheet == 1 ? "2027-01-04T17:05:09+01:00" : "2027-01-05T08:00:00+01:00";
    kept.seed = 77;
    kept.sheet = sheet;
    kept.largestSum = 10;
    if (sheet == 1) {
      kept.score = 11;
      kept.elapsedSeconds = 31;
      kept.end = SheetEnd::AllJudged;
    }
    for (int problem = 1; problem <= (sheet == 1 ? 12 : 3); ++problem) {
      const bool right = problem != 4;
      KeptAnswer answer;
      answer.sheet = kept;
      answer.problem = problem;
      answer.first = 3;
      answer.second = static_cast<float>(problem % 7);
      answer.typed = right ? "9" : "1";
      answer.right = right;
      answer.seconds = 0.5 * problem;
      answer.practice = problem == 2;
      answers.push_back(answer);
    }
  }
  return answers;
}

class ImportCommand : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_.path / name, std::ios::binary) << text;
  }
  std::string file(const std::string& name) const { return (folder_.path / name).string(); }
  // Everything the history holds of Ada, as --history-csv writes it.
  std::string kept() const {
    const auto history = readChildHistory(where_.file, "Ada");
    return history ? historyCsv(history->answers) : "no history";
  }

  testing::ScratchFolder folder_{"import_command_"};
  HistoryPath where_{(folder_.path / "state" / "tallywick" / "history.sqlite3").string(), {}};
};

// The page's Export (the same text as --history-csv) taken into a history
// that has none of it, then again: the second time nothing is added.
TEST_F(ImportCommand, AnExportImportedTwiceIsKeptOnce) {
  write("tallywick-Ada.csv", historyCsv(adasSheets()));
  const HistoryOutput first = importCsvCommand({file("tallywick-Ada.csv")}, where_);
  EXPECT_EQ(first.status, 0) << first.message;
  EXPECT_EQ(first.message, "");
  EXPECT_EQ(first.text, file("tallywick-Ada.csv") +
                            ": 15 rows taken, 0 skipped (0 already kept, 0 not readable). New sheets of Ada.\n");
  EXPECT_EQ(kept(), historyCsv(adasSheets()));

  const HistoryOutput again = importCsvCommand({file("tallywick-Ada.csv")}, where_);
  EXPECT_EQ(again.status, 0) << again.message;
  EXPECT_EQ(again.text, file("tallywick-Ada.csv") + ": 0 rows taken, 15 skipped (15 already kept, 0 not readable).\n");
  EXPECT_EQ(kept(), historyCsv(adasSheets()));
}

// What this computer kept stays as it is: only the answers it lacks are
// added, to its own sheet where it has it, and a sheet's end it kept is not
// overwritten by another's.
TEST_F(ImportCommand, OnlyWhatIsMissingIsAddedAndNothingKeptChanges) {
  {
    // This computer's drill kept the first five answers of sheet 1, and was
    // stopped by a signal.
    HistoryStore store(where_.file);
    const std::vector<KeptAnswer> answers = adasSheets();
    const KeptSheet& sheet = answers[0].sheet;
    const SheetStart start{sheet.child, sheet.started, sheet.seed, sheet.sheet, sheet.largestSum};
    std::optional<std::int64_t> row;
    for (int k = 0; k < 5; ++k) {
      const KeptAnswer& a = answers[static_cast<std::size_t>(k)];
      row = store.keepAnswer(start, row,
                             JudgedAnswer{a.problem, a.first, a.second, a.typed, a.right, a.seconds, a.practice});
    }
    store.keepSheetEnd(*row, SheetFinish{4, 20, false, SheetEnd::Signal});
  }
  std::vector<KeptAnswer> elsewhere = adasSheets();
  elsewhere[0].typed = "7";  // the same answer, changed elsewhere
  KeptAnswer bo = elsewhere.back();
  bo.sheet.child = "Bo";
  elsewhere.push_back(bo);
  write("other.csv", historyCsv(elsewhere));
  const HistoryOutput out = importCsvCommand({file("other.csv")}, where_);
  EXPECT_EQ(out.status, 0) << out.message;
  EXPECT_EQ(out.text, file("other.csv") +
                          ": 11 rows taken, 5 skipped (5 already kept, 0 not readable). New sheets of Ada, Bo.\n");
  const auto history = readChildHistory(where_.file, "Ada");
  ASSERT_TRUE(history);
  ASSERT_EQ(history->answers.size(), 15u);
  EXPECT_EQ(history->answers[0].typed, "9");
  EXPECT_EQ(history->answers[11].sheet.end, SheetEnd::Signal) << "the kept sheet's end stays";
  EXPECT_EQ(history->answers[12].sheet.end, SheetEnd::Running);
  ASSERT_EQ(history->sheets.size(), 2u);
  EXPECT_EQ(readChildHistory(where_.file, "Bo")->answers.size(), 1u);
}

// Rows that are no answer of ours are skipped and said, as the page's
// Import says them; the same answer in two files is kept once.
TEST_F(ImportCommand, RowsSkippedAreCountedWithTheirReasons) {
  const std::vector<KeptAnswer> answers = adasSheets();
  write("a.csv", historyCsv({answers[0], answers[1]}) +
                     "Ada,2027-01-04T17:05:09+01:00,77,1,10,3,three,3,6,1,1.5,0,0,,,\r\n"
                     "\"=HYPERLINK(\"\"x\"\")\",2027-01-04T17:05:09+01:00,77,1,10,4,3,4,7,1,2.0,0,0,,,\r\n");
  write("b.csv", historyCsv({answers[1], answers[2]}));
  const HistoryOutput out = importCsvCommand({file("a.csv"), file("b.csv")}, where_);
  EXPECT_EQ(out.status, 0) << out.message;
  EXPECT_EQ(out.text,
            file("a.csv") +
                ": 2 rows taken, 2 skipped (0 already kept, 2 not readable). New sheets of Ada. line 4: first: "
                "not a number; line 5: child: a child's name cannot begin with \"=\", \"+\" or \"@\" (a spreadsheet "
                "would read it as a formula).\n" +
                file("b.csv") + ": 1 row taken, 1 skipped (1 already kept, 0 not readable).\n");
  EXPECT_EQ(kept(), historyCsv({answers[0], answers[1], answers[2]}));
}

// A file that is not an export, or cannot be read, is refused: status 1, one
// sentence naming it, and nothing of any file written, not even a new
// history.
TEST_F(ImportCommand, AFileThatIsNotAnExportChangesNothing) {
  write("good.csv", historyCsv(adasSheets()));
  write("other.csv", "name,score\nAda,12\n");
  write("notes.txt", "just some words\n");
  write("empty.csv", "");
  fs::create_directory(folder_.path / "folder.csv");
  const struct {
    const char* name;
    std::string file;
    std::string reason;
  } cases[] = {
      {"another program's CSV", "other.csv", "not a history: the header lacks child, started"},
      {"a text", "notes.txt", "not a history: the header lacks child, started"},
      {"an empty file", "empty.csv", "no header row"},
      {"a folder", "folder.csv", "it is a folder, not a CSV file"},
      {"a file that is not there", "gone.csv", "no such file, or not readable"},
  };
  for (const bool historyBefore : {false, true}) {
    if (historyBefore) {
      write("first.csv", historyCsv({adasSheets()[0]}));
      ASSERT_EQ(importCsvCommand({file("first.csv")}, where_).status, 0);
    }
    const std::string before = historyBefore ? kept() : "no history";
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const HistoryOutput out = importCsvCommand({file("good.csv"), file(c.file)}, where_);
      EXPECT_EQ(out.status, 1);
      EXPECT_EQ(out.text, "");
      EXPECT_TRUE(out.message.starts_with(file(c.file) + " was not imported: " + c.reason)) << out.message;
      EXPECT_TRUE(out.message.ends_with(". Nothing kept was changed.")) << out.message;
      EXPECT_EQ(kept(), before);
      EXPECT_EQ(fs::exists(where_.file), historyBefore);
    }
  }
}

TEST_F(ImportCommand, NoHistoryToImportInto) {
  write("good.csv", historyCsv(adasSheets()));
  const HistoryOutput out = importCsvCommand({file("good.csv")}, HistoryPath{"", "HOME is not set"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.message, "there is no history to import into: HOME is not set");
}

}  // namespace
}  // namespace tallywick
