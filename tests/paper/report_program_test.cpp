// --report, --history's map and the mastery's options, run as a user runs
// them: the built program, its files read back by poppler's pdfinfo and
// pdftotext.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "history/history_csv.hpp"
#include "history/history_store.hpp"
#include "mastery/made_up_history.hpp"

namespace tallywick {
namespace {

namespace fs = std::filesystem;
using testing::keptAnswersOf;
using testing::MadeUpAnswer;
using testing::MadeUpSheet;

struct Outcome {
  int status = -1;
  std::string out;
  std::string errors;
};

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A folder of this test's own, with the history's state folder inside it.
class ReportProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = fs::temp_directory_path() / "tallywick-report-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_ / "locked", fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
  }

  // The program with `arguments` (already quoted), its history in this
  // test's folder.
  Outcome run(const std::string& arguments) const {
    const fs::path out = folder_ / "stdout.txt";
    const fs::path errors = folder_ / "stderr.txt";
    const std::string command = "cd " + shellQuoted(folder_.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                "XDG_STATE_HOME=" + shellQuoted((folder_ / "state").string()) +
                                " PAPERSIZE=a4 timeout 20 " + TALLYWICK_PROGRAM + " " + arguments + " </dev/null >" +
                                shellQuoted(out.string()) + " 2>" + shellQuoted(errors.string());
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = fileText(out);
    outcome.errors = fileText(errors);
    fs::remove(out);
    fs::remove(errors);
    return outcome;
  }

  // What a tool prints of a file.
  static std::string toolOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    if (pipe == nullptr) return text;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
      text += buffer.data();
    ::pclose(pipe);
    return text;
  }

  // The child's sheets kept in the store, as the drill keeps them.
  void keepInStore(const std::vector<KeptAnswer>& answers) const {
    HistoryStore store((folder_ / "state" / "tallywick" / "history.sqlite3").string());
    std::optional<std::int64_t> sheetRow;
    std::string sheetStarted;
    for (const KeptAnswer& a : answers) {
      if (a.sheet.started != sheetStarted) {
        if (sheetRow) store.keepSheetEnd(*sheetRow, {10, 40, false, SheetEnd::AllJudged});
        sheetRow.reset();
        sheetStarted = a.sheet.started;
      }
      const SheetStart sheet{a.sheet.child, a.sheet.started, a.sheet.seed, a.sheet.sheet, a.sheet.largestSum};
      sheetRow =
          store.keepAnswer(sheet, sheetRow, {a.problem, a.first, a.second, a.typed, a.right, a.seconds, a.practice});
    }
    if (sheetRow) store.keepSheetEnd(*sheetRow, {10, 40, false, SheetEnd::AllJudged});
  }

  fs::path writeCsv(const std::string& name, const std::vector<KeptAnswer>& answers) const {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << historyCsv(answers);
    return path;
  }

  // Only what the test made, and the report when there should be one: no
  // temporary file left beside it.
  std::vector<std::string> filesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

std::vector<MadeUpSheet> aFewSheets() {
  return {{{{7, 5, false, 3}, {7, 5, true, 2}, {3, 3, true, 1}, {2, 2, true, 1}}, 12, "2027-01-04"},
          {{{3, 3, true, 1}, {7, 5, false, 4}, {1, 1, true, 1}}, 12, "2027-01-06"}};
}

TEST_F(ReportProgram, ChildsReportFromTheStore) {
  keepInStore(keptAnswersOf(aFewSheets(), "Ada"));
  const Outcome outcome = run("--report report.pdf --child Ada");
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_NE(outcome.out.find("report.pdf: the report of Ada (2 sheets)"), std::string::npos) << outcome.out;
  const std::string info = toolOutput("pdfinfo " + shellQuoted((folder_ / "report.pdf").string()));
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("Tallywick: progress of Ada"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << "A4, as PAPERSIZE says: " << info;
  const std::string text = toolOutput("pdftotext -layout " + shellQuoted((folder_ / "report.pdf").string()) + " -");
  for (const char* words : {"Progress of Ada", "Which sums are known", "Each sheet", "Summary", "Score of 12",
                            "Most often wrong: 7 + 5 (2 times)", "2027-01-04", "2027-01-06", "missed"})
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
  const std::string fonts = toolOutput("pdffonts " + shellQuoted((folder_ / "report.pdf").string()));
  EXPECT_NE(fonts.find("DejaVu"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find(" no  "), std::string::npos) << "every font embedded:\n" << fonts;
}

// A child with nothing kept gets no report, which would read as a child who
// did nothing: status 1 and a sentence that names the child, with or without
// a history of other children.
TEST_F(ReportProgram, ChildWithoutHistory) {
  for (const bool othersKept : {false, true}) {
    SCOPED_TRACE(othersKept ? "Ada kept" : "nothing kept");
    if (othersKept) keepInStore(keptAnswersOf(aFewSheets(), "Ada"));
    const Outcome outcome = run("--report none.pdf --child Nobody");
    EXPECT_EQ(outcome.status, 1) << outcome.errors;
    EXPECT_NE(outcome.errors.find("No history is kept for Nobody"), std::string::npos) << outcome.errors;
    // The grown-up who mistyped a name is told the names there are.
    EXPECT_EQ(outcome.errors.find("The child kept: Ada.") != std::string::npos, othersKept) << outcome.errors;
    EXPECT_NE(outcome.errors.find("No report was written."), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(fs::exists(folder_ / "none.pdf"));
  }
}

TEST_F(ReportProgram, ClassFromCsvFilesOnLetter) {
  const fs::path ada = writeCsv("ada.csv", keptAnswersOf(aFewSheets(), "Ada"));
  std::vector<KeptAnswer> ben = keptAnswersOf({{{{7, 5, false, 2}, {6, 6, false, 2}}, 12, "2027-01-05"}}, "Ben");
  const fs::path benFile = writeCsv("ben.csv", ben);
  // A file with no answers is named, on standard error and on the class's
  // page, and the report made of the others.
  writeCsv("empty.csv", {});
  // Ada's file collected twice adds nothing twice.
  const Outcome outcome = run("--report class.pdf --paper letter --from-csv ada.csv ben.csv empty.csv ada.csv");
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(outcome.errors, "tallywick: \"empty.csv\" holds no answers: left out\n");
  EXPECT_NE(outcome.out.find("the report of a class of 2 children"), std::string::npos) << outcome.out;
  const std::string info = toolOutput("pdfinfo " + shellQuoted((folder_ / "class.pdf").string()));
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("(letter)"), std::string::npos) << info;
  const std::string first = toolOutput("pdftotext -l 1 " + shellQuoted((folder_ / "class.pdf").string()) + " -");
  // pdftotext sets narrow spaces apart or not as it sees fit: they are left
  // out on both sides.
  const auto withoutSpaces = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  // Who is behind each sum the class misses, and a table of who missed
  // which: Ada missed 7 + 5 twice, Ben once and 6 + 6 twice.
  for (const char* words :
       {"The class: 2 children", "The ten facts the class misses most", "7 + 5", "3 times wrong", "by 2 of 2 children",
        "Ada", "Ben", "Ada, Ben", "\"empty.csv\" holds no answers", "Who misses which of them"})
    EXPECT_NE(withoutSpaces(first).find(withoutSpaces(words)), std::string::npos) << words << "\n" << first;
  const std::string all = toolOutput("pdftotext " + shellQuoted((folder_ / "class.pdf").string()) + " -");
  EXPECT_NE(all.find("Progress of Ada"), std::string::npos);
  EXPECT_NE(all.find("Progress of Ben"), std::string::npos);

  // --child picks one child out of the files.
  const Outcome benAlone = run("--report ben.pdf --from-csv ada.csv ben.csv --child Ben");
  ASSERT_EQ(benAlone.status, 0) << benAlone.errors;
  const std::string benText = toolOutput("pdftotext " + shellQuoted((folder_ / "ben.pdf").string()) + " -");
  EXPECT_NE(benText.find("Progress of Ben"), std::string::npos) << benText;
  EXPECT_EQ(benText.find("Ada"), std::string::npos) << benText;
  const Outcome nobody = run("--report cy.pdf --from-csv ada.csv ben.csv --child Cy");
  EXPECT_EQ(nobody.status, 1);
  EXPECT_NE(nobody.errors.find("no answers of Cy"), std::string::npos) << nobody.errors;
  EXPECT_FALSE(fs::exists(folder_ / "cy.pdf"));
}

TEST_F(ReportProgram, SvgAndPngByTheirExtension) {
  writeCsv("ada.csv", keptAnswersOf(aFewSheets(), "Ada"));
  ASSERT_EQ(run("--report report.svg --from-csv ada.csv").status, 0);
  ASSERT_EQ(run("--report report.PNG --from-csv ada.csv").status, 0);
  // The SVG is the page's own writer's: a title on every cell of the map,
  // which a mouse shows and a screen reader reads, and the texts as text.
  const std::string svg = fileText(folder_ / "report.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find(">Progress of Ada</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<symbol"), std::string::npos) << "no glyphs drawn as outlines";
  const std::regex cellTitle(R"(<rect[^>]*><title>(\d+) \+ (\d+): [^<]*</title></rect>)");
  int cells = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), cellTitle); it != std::sregex_iterator(); ++it)
    ++cells;
  // Every sum up to the largest of Ada's sheets, 12, of addends the drill
  // can draw, which stay below it.
  int facts = 0;
  for (int first = 0; first < 12; ++first)
    for (int second = 0; second < 12 && first + second <= 12; ++second)
      ++facts;
  EXPECT_EQ(cells, facts);
  EXPECT_NE(svg.find("<title>7 + 5: missed, 3 answers, 1 right</title>"), std::string::npos);
  EXPECT_EQ(fileText(folder_ / "report.PNG").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

struct FaultCase {
  const char* name;
  std::string arguments;
  int status;
  const char* named;  // what the error must name
};

// A report that cannot be made: a clear error naming the file, a status that
// is not 0, and nothing left behind.
TEST_F(ReportProgram, FaultsNameTheFileAndLeaveNothing) {
  writeCsv("ada.csv", keptAnswersOf(aFewSheets(), "Ada"));
  std::ofstream(folder_ / "other.csv") << "name,score\nAda,12\n";
  std::ofstream(folder_ / "notes.txt") << "just some words\n";
  std::ofstream(folder_ / "cut.csv") << historyCsvHeader() << "Ada,2027-01-04T09:00:00+01:00,1,1,10,1,seven\r\n";
  fs::create_directory(folder_ / "locked");
  fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  std::vector<FaultCase> cases = {
      {"no such folder", "--report missing/report.pdf --from-csv ada.csv", 1, "missing/report.pdf"},
      {"unknown extension", "--report report.docx --from-csv ada.csv", 2, "report.docx"},
      {"a CSV of another program", "--report report.pdf --from-csv ada.csv other.csv", 1, "other.csv"},
      {"not a CSV at all", "--report report.pdf --from-csv notes.txt", 1, "notes.txt"},
      {"a CSV that is not there", "--report report.pdf --from-csv gone.csv", 1, "gone.csv"},
      {"a folder for a CSV", "--report report.pdf --from-csv locked", 1, "locked"},
      {"a CSV of ours with no row to take", "--report report.pdf --from-csv cut.csv", 1, "cut.csv"},
  };
  // The superuser writes into any folder: the case means nothing then.
  if (::geteuid() != 0)
    cases.push_back({"a folder not writable", "--report locked/report.pdf --from-csv ada.csv", 1, "locked/report.pdf"});
  const std::vector<std::string> before = filesInFolder();
  // The usage is the head of --help, up to its first empty line.
  const std::string help = run("--help").out;
  const std::string usage = help.substr(0, help.find("\n\n") + 1);
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_NE(outcome.errors.find(c.named), std::string::npos) << outcome.errors;
    // One line, and the usage after it when the command line was wrong; a
    // file with rows left out says so on a line of its own, and that it was
    // left out for it on another.
    std::string said = outcome.errors;
    if (c.status == 2) {
      EXPECT_TRUE(said.ends_with(usage)) << said;
      if (said.ends_with(usage)) said.erase(said.size() - usage.size());
    }
    const auto lines = std::count(said.begin(), said.end(), '\n');
    EXPECT_EQ(lines, c.named == std::string("cut.csv") ? 3 : 1) << outcome.errors;
    if (c.named == std::string("cut.csv")) {
      EXPECT_NE(outcome.errors.find(": 1 row left out"), std::string::npos) << outcome.errors;
    }
    EXPECT_EQ(filesInFolder(), before);
    EXPECT_TRUE(fs::is_empty(folder_ / "locked"));
  }
}

// A class's report of many pages, one PNG each, stopped by a signal while
// its pages are written: the program ends by that signal and leaves no page
// and no part-file, whichever signal it was.
TEST_F(ReportProgram, StoppedBySignalLeavesNothingBehind) {
  std::vector<KeptAnswer> answers;
  for (int k = 0; k < 60; ++k) {
    const std::vector<KeptAnswer> child = keptAnswersOf(aFewSheets(), "Child " + std::to_string(k));
    answers.insert(answers.end(), child.begin(), child.end());
  }
  writeCsv("class.csv", answers);
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    const std::vector<std::string> before = filesInFolder();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::chdir(folder_.c_str()) != 0) ::_exit(127);
      if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(127);
      ::execl(TALLYWICK_PROGRAM, TALLYWICK_PROGRAM, "--report", "class.png", "--from-csv", "class.csv",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Sent once the hidden folder of the pages holds two of them.
    bool writing = false;
    for (int wait = 0; wait < 20000 && !writing; ++wait) {
      for (const auto& entry : fs::directory_iterator(folder_)) {
        std::error_code error;
        if (entry.is_directory(error) && entry.path().filename().string().starts_with(".")) {
          const auto pages = std::distance(fs::directory_iterator(entry.path(), error), fs::directory_iterator());
          writing = writing || (!error && pages >= 2);
        }
      }
      if (!writing) ::usleep(1000);
    }
    EXPECT_TRUE(writing) << "no hidden folder of pages seen";
    ::kill(child, signalNumber);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    EXPECT_EQ(filesInFolder(), before);
  }
}

// A history that cannot be read makes no report: its path is named, and the
// file is left as it was.
TEST_F(ReportProgram, UnreadableHistoryIsNamed) {
  const fs::path store = folder_ / "state" / "tallywick" / "history.sqlite3";
  fs::create_directories(store.parent_path());
  std::ofstream(store) << "this is not a database, and it is long enough to be read as a header at all\n";
  const std::string before = fileText(store);
  const Outcome outcome = run("--report report.pdf --child Ada");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.errors.find(store.string()), std::string::npos) << outcome.errors;
  EXPECT_FALSE(fs::exists(folder_ / "report.pdf"));
  EXPECT_EQ(fileText(store), before);
}

// --history ends with the map in text; every line fits 80 columns.
TEST_F(ReportProgram, HistoryShowsTheMapInText) {
  keepInStore(keptAnswersOf(aFewSheets(), "Ada"));
  const Outcome outcome = run("--history --child Ada");
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_NE(outcome.out.find("Facts:\n  . not seen    never asked\n  x missed      wrong last time\n"),
            std::string::npos)
      << outcome.out;
  // 7 + 5 missed, in the row of 7: columns 0 to 4 of the twelve-sum grid.
  EXPECT_NE(outcome.out.find("\n       7  .....x\n"), std::string::npos) << outcome.out;
  std::size_t start = 0;
  while (start < outcome.out.size()) {
    const std::size_t end = outcome.out.find('\n', start);
    EXPECT_LE(end - start, 80u) << outcome.out.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace tallywick
