// The mastery's options on the command line: --practice, --report FILE and
// --from-csv, with what they refuse; and the children read from the CSV files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_csv.hpp"
#include "mastery/made_up_history.hpp"
#include "program/command_line.hpp"
#include "program/report_command.hpp"

namespace tallywick {
namespace {

// Passes argument lists to parseCommandLine and compares either the error text or the options it
// filled, then has childrenOfCsvFiles merge a few small exports and checks the result. The two
// parsing tests share the wrapper below and use file names as plain text. The last test writes its
// own files into a temporary folder, reads them in a fixed order, since the order decides how the
// children are sorted, and removes the folder at the end.
CommandLine parsed(const std::vector<std::string_view>& arguments) {
  return parseCommandLine(arguments);
}

// One command line and the whole error it must give; the texts are compared for equality, so a
// change of wording in the parser has to be made here too.
struct Refusal {
  std::vector<std::string_view> arguments;
  std::string error;
};

TEST(MasteryOptions, Refused) {
  // An error repeats the option as it was typed: "--report out.doc" with a space, "--report=out"
  // with the equals sign. In the third --from-csv case the next argument is an option, which ends
  // the list of files before it has one, so the error is the same as with nothing after it.
  const Refusal cases[] = {
      {{"--report"}, "--report: needs a file name"},
      {{"--report="}, "--report: needs a file name"},
      {{"--report", "out.doc"}, "--report out.doc: the file's name must end in .pdf, .svg or .png"},
      {{"--report=out"}, "--report=out: the file's name must end in .pdf, .svg or .png"},
      {{"--from-csv", "a.csv"}, "--from-csv: only with --report FILE"},
      {{"--report", "r.pdf", "--from-csv"}, "--from-csv: needs one CSV file or more"},
      {{"--report", "r.pdf", "--from-csv", "--child", "Ada"}, "--from-csv: needs one CSV file or more"},
      {{"--report", "r.pdf", "--print", "p.pdf"}, "--report and --print: only one of them"},
      {{"--report", "r.pdf", "--history"}, "--report and --history: only one of them"},
      {{"--report", "r.pdf", "--terminal"}, "--report and --terminal: only one of them"},
      {{"--report", "r.pdf", "--practice"}, "--report and --practice: only one of them"},
      {{"--report", "r.pdf", "--sheets", "3"}, "--sheets: only with --print FILE"},
      {{"--report", "r.pdf", "--paper", "a4", "--large"}, "--paper: only with --print FILE"},
      {{"--practice", "--history"}, "--practice and --history: practice is for the drill"},
      {{"--practice", "--print", "p.pdf"}, "--practice and --print: practice is for the drill"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(parsed(c.arguments).error, c.error);
  }
}

TEST(MasteryOptions, Taken) {
  const CommandLine practice = parsed({"--practice", "--seed", "3", "--child", "Ada"});
  EXPECT_EQ(practice.error, "");
  EXPECT_TRUE(practice.options.practice);
  EXPECT_FALSE(practice.options.report);
  EXPECT_FALSE(parsed({"--seed", "3"}).options.practice) << "practice is opt-in";

  const CommandLine report = parsed({"--report", "r.svg", "--child", "Ada", "--paper", "letter"});
  // ASSERT rather than EXPECT here and on the next line, because the lines below dereference the
  // optional report.
  ASSERT_EQ(report.error, "");
  ASSERT_TRUE(report.options.report);
  EXPECT_EQ(report.options.report->file, "r.svg");
  EXPECT_FALSE(report.options.report->fromCsv);
  // --paper goes with --report when it stands alone, but the list above has it refused once
  // --large is there too.
  ASSERT_TRUE(report.options.report->paper);
  EXPECT_EQ(report.options.report->paper->name, "Letter");
  EXPECT_FALSE(report.options.print) << "the paper was --report's";
  EXPECT_EQ(report.options.drill.child, "Ada");

  // The options may come in either order: --from-csv takes a.csv and b.csv and stops at
  // --report=class.PDF. The file's ending may be in capitals, and the name is kept as typed.
  const CommandLine csv = parsed({"--from-csv", "a.csv", "b.csv", "--report=class.PDF"});
  ASSERT_EQ(csv.error, "");
  ASSERT_TRUE(csv.options.report);
  EXPECT_TRUE(csv.options.report->fromCsv);
  EXPECT_EQ(csv.options.report->file, "class.PDF");
  ASSERT_EQ(csv.options.report->csvFiles.size(), 2u);
  EXPECT_EQ(csv.options.report->csvFiles[1], "b.csv");
  EXPECT_FALSE(csv.options.report->paper) << "the system's paper";
  EXPECT_FALSE(csv.options.report->onlyChild) << "every child of the files";

  const CommandLine one = parsed({"--report", "ada.pdf", "--from-csv", "class.csv", "--child=Ada"});
  ASSERT_EQ(one.error, "");
  // --child picks one child out of the files only together with --from-csv; without it, onlyChild
  // stays empty and the name is found in drill.child.
  EXPECT_EQ(one.options.report->onlyChild, "Ada");
  EXPECT_FALSE(parsed({"--report", "ada.pdf", "--child", "Ada"}).options.report->onlyChild) << "the store's child";
}

// A class from CSV files: each child once, in the order they first come, an
// answer met in two files taken once, a file's unreadable rows told by name.
TEST(ClassCsvFiles, EachChildOnceEachAnswerOnce) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("tallywick-class-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Ada has a sheet of two answers and a sheet of one, three answers in all; Ben has a single
  // answer.
  const std::vector<KeptAnswer> ada = testing::keptAnswersOf({{{{1, 2}, {3, 4, false}}}, {{{5, 1}}}}, "Ada");
  const std::vector<KeptAnswer> ben = testing::keptAnswersOf({{{{2, 2, false}}}}, "Ben");
  std::vector<KeptAnswer> both = ben;
  both.insert(both.end(), ada.begin(), ada.begin() + 2);  // Ada's first sheet again
  std::ofstream(folder / "ada.csv", std::ios::binary) << historyCsv(ada);
  // The added row has too few fields to be read, but Ben's good row before it must still count.
  // Each stream is a temporary, closed at the end of its statement, so the files are complete
  // before they are read.
  std::ofstream(folder / "both.csv", std::ios::binary) << historyCsv(both) << "Ben,2027-01-04,x,1\r\n";
  // Two files that give no child: no answers at all, and none readable.
  std::ofstream(folder / "empty.csv", std::ios::binary) << historyCsv({});
  std::ofstream(folder / "unread.csv", std::ios::binary) << historyCsv({}) << "Cy,2027-01-04,x,1\r\n";
  std::vector<std::string> notes;
  std::vector<std::string> leftOut;
  // The last two arguments are filled by the call, in the order of the files. both.csv gets only a
  // note, empty.csv is only left out, and unread.csv appears in both lists.
  const std::vector<paper::ChildReportData> children = childrenOfCsvFiles(
      {folder / "ada.csv", folder / "empty.csv", folder / "both.csv", folder / "unread.csv"}, 0, notes, leftOut);
  // Ada comes first because ada.csv is read first, although both.csv begins with Ben. Her two
  // answers repeated there add nothing: 3 + 2 rows still make 3 answers on 2 sheets.
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].child, "Ada");
  EXPECT_EQ(children[0].answers, 3u);
  EXPECT_EQ(children[0].sheets, 2u);
  EXPECT_EQ(children[1].child, "Ben");
  EXPECT_EQ(children[1].answers, 1u);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0].find("both.csv"), std::string::npos) << notes[0];
  EXPECT_NE(notes[1].find("unread.csv"), std::string::npos) << notes[1];
  ASSERT_EQ(leftOut.size(), 2u);
  EXPECT_NE(leftOut[0].find("empty.csv\" holds no answers"), std::string::npos) << leftOut[0];
  EXPECT_NE(leftOut[1].find("unread.csv\" holds no answer that could be read"), std::string::npos) << leftOut[1];
  // A file that is not there stops the whole call with an exception, unlike one without answers,
  // which is only listed in leftOut.
  EXPECT_THROW(childrenOfCsvFiles({folder / "gone.csv"}, 0, notes, leftOut), std::runtime_error);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tallywick
