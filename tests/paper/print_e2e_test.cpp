// `tallywick --print` as a user runs it, the PDF read back by poppler's tools
// and compared with what the drill itself shows on the test machine for the
// same seed and largest sum.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "paper/drill_screens.hpp"
#include "pty_terminal.hpp"
#include "sheet/sheet_geometry.hpp"
#include "support/scratch_folder.hpp"

namespace tallywick {
namespace {

namespace fs = std::filesystem;
using testing::WrittenProblem;
using testing::WrittenSheet;

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Without a terminal or a display, so that nothing but printing can work.
ProgramRun runPrint(const std::string& arguments, const std::string& environment = "") {
  testing::ScratchFolder streams("tallywick_print_");
  const fs::path err = streams.path / "err";
  ProgramRun run;
  run.out = testing::commandOutput("env -u DISPLAY -u WAYLAND_DISPLAY -u PAPERSIZE -u PAPERCONF " + environment +
                                       " timeout 20 " + TALLYWICK_PROGRAM + " " + arguments + " </dev/null 2>'" +
                                       err.string() + "'",
                                   &run.status);
  run.err = testing::commandOutput("cat '" + err.string() + "'");
  return run;
}

// The height pdftotext gives a word of the digits' face, Andika, is 1.611
// times its size (the font's ascent and descent).
double sizeOfWord(const testing::WordBox& word) {
  return (word.yMax - word.yMin) / 1.611;
}

struct PrintCase {
  const char* arguments;  // after --print FILE
  double seed;
  std::optional<float> largestSum;
  int sheets;
  bool large;
  bool key;
  const char* pageSize;
};

const PrintCase kPrintCases[] = {
    {"--seed 1 --sheets 3 --paper a4", 1, std::nullopt, 3, false, true, "595.276 x 841.89 pts (A4)"},
    {"--seed 42 --largest-sum 20 --sheets 2 --paper letter", 42, 20, 2, false, true, "612 x 792 pts (letter)"},
    {"--seed=7 --largest-sum=-5 --large --sheets 2 --no-key --paper=A4", 7, -5, 2, true, false,
     "595.276 x 841.89 pts (A4)"},
    {"--seed 1234.5 --largest-sum 9999999 --sheets 2 --large --paper a4", 1234.5, 9999999, 2, true, true,
     "595.276 x 841.89 pts (A4)"},
    {"--sheets 2 --seed 3 --largest-sum 7.5 --paper a4", 3, 7.5F, 2, false, true, "595.276 x 841.89 pts (A4)"},
};

// Large clear digits: every addend and "+" at the least size or more. Every
// word but the header's, the part's and the foot's lines: the addends and "+"
// (pdftotext makes one word of "+ -2").
void expectLargeClearDigits(const fs::path& pdf, int page, bool large) {
  const std::vector<testing::WordBox> words = testing::pdfWordBoxes(pdf, page);
  double headerLine = -1;
  double footLine = -1;
  double partLine = -1;
  for (const testing::WordBox& word : words) {
    if (word.text == "Name") headerLine = word.yMin;
    if (word.text == "seed") footLine = word.yMin;
    if (word.text == "part") partLine = word.yMin;
  }
  int problemWords = 0;
  for (const testing::WordBox& word : words) {
    if (std::abs(word.yMin - headerLine) < 0.5 || std::abs(word.yMin - footLine) < 0.5 ||
        std::abs(word.yMin - partLine) < 0.5)
      continue;
    EXPECT_GE(sizeOfWord(word), large ? 35.9 : 17.9) << word.text << " on page " << page;
    ++problemWords;
  }
  EXPECT_GE(problemWords, 2 * 12 / (large ? 2 : 1)) << "page " << page;
}

TEST(PrintCommand, TheDrillsSheetsWithTheirKey) {
  for (const PrintCase& c : kPrintCases) {
    SCOPED_TRACE(c.arguments);
    testing::ScratchFolder folder("tallywick_print_");
    const fs::path pdf = folder.path / "sheets.pdf";
    const ProgramRun run = runPrint("--print '" + pdf.string() + "' " + c.arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.names(), std::set<std::string>{"sheets.pdf"});

    const int pagesPerSheet = c.large ? 2 : 1;
    const int sheetPages = c.sheets * pagesPerSheet;
    const int pages = testing::pdfPageCount(pdf);
    EXPECT_EQ(pages, sheetPages + (c.key ? 1 : 0));
    EXPECT_EQ(testing::pdfPageSize(pdf), c.pageSize);
    for (const auto& [name, embedded] : testing::pdfFonts(pdf))
      EXPECT_TRUE(embedded) << name;

    const std::vector<WrittenSheet> shown = testing::sheetsTheDrillShows(c.seed, c.largestSum, c.sheets);
    const std::string seed = c.seed == 1234.5 ? "1234.5" : std::to_string(static_cast<int>(c.seed));
    for (int k = 0; k < c.sheets; ++k) {
      std::vector<WrittenProblem> printed;
      for (int p = 1; p <= pagesPerSheet; ++p) {
        const int page = k * pagesPerSheet + p;
        const testing::PrintedPage read = testing::readWorksheetPage(testing::pdfWords(pdf, page, page));
        EXPECT_EQ(read.header, (std::vector<std::string>{"Name", "Date", "Score", "of", c.large ? "6" : "12", "Time"}));
        const std::string part = c.large ? "part " + std::to_string(p) + " of 2 " : "";
        EXPECT_EQ(read.foot, part + "seed " + seed + ", sheet " + std::to_string(k + 1)) << "page " << page;
        printed.insert(printed.end(), read.problems.begin(), read.problems.end());
        expectLargeClearDigits(pdf, page, c.large);
      }
      const WrittenSheet& screen = shown[static_cast<std::size_t>(k)];
      EXPECT_EQ(printed, std::vector<WrittenProblem>(screen.begin(), screen.end())) << "sheet " << k + 1;
    }

    if (!c.key) continue;
    const auto key = testing::readAnswerKey(testing::pdfWords(pdf, sheetPages + 1, pages));
    ASSERT_EQ(key.size(), static_cast<std::size_t>(c.sheets));
    for (int k = 0; k < c.sheets; ++k) {
      EXPECT_EQ(key[static_cast<std::size_t>(k)].first, k + 1);
      std::vector<std::string> sums;
      for (const WrittenProblem& problem : shown[static_cast<std::size_t>(k)])
        sums.push_back(std::to_string(std::stol(problem.first) + std::stol(problem.second)));
      EXPECT_EQ(key[static_cast<std::size_t>(k)].second, sums) << "the key of sheet " << k + 1;
    }
  }
}

// Without --seed the time of day seeds the sheets, as in the drill, and the
// program says which seed it was so that the set can be made again.
TEST(PrintCommand, SaysTheSeedOfTheTimeOfDay) {
  testing::ScratchFolder folder("tallywick_print_");
  const fs::path pdf = folder.path / "today.pdf";
  const ProgramRun run = runPrint("--print '" + pdf.string() + "' --sheets 2 --paper a4");
  ASSERT_EQ(run.status, 0) << run.err;
  std::smatch match;
  ASSERT_TRUE(std::regex_search(run.out, match, std::regex("of seed ([0-9.]+),"))) << run.out;
  const std::string seed = match[1];
  EXPECT_NE(run.out.find("--seed " + seed + " makes them again"), std::string::npos) << run.out;
  // Seconds since midnight, on the clock's ticks.
  const double value = std::stod(seed);
  EXPECT_GE(value, 0);
  EXPECT_LT(value, 86400);
  const std::vector<WrittenSheet> shown = testing::sheetsTheDrillShows(value, std::nullopt, 2);
  for (int k = 0; k < 2; ++k) {
    const testing::PrintedPage read = testing::readWorksheetPage(testing::pdfWords(pdf, k + 1, k + 1));
    EXPECT_EQ(read.foot, "seed " + seed + ", sheet " + std::to_string(k + 1));
    EXPECT_EQ(read.problems, std::vector<WrittenProblem>(shown[static_cast<std::size_t>(k)].begin(),
                                                         shown[static_cast<std::size_t>(k)].end()));
  }
}

// The system's paper: libpaper's setting, which --paper overrides.
TEST(PrintCommand, PaperOfTheSystemUnlessNamed) {
  const struct {
    const char* environment;
    const char* option;
    const char* pageSize;
  } cases[] = {
      {"PAPERSIZE=letter", "", "612 x 792 pts (letter)"},
      {"PAPERSIZE=a4", "", "595.276 x 841.89 pts (A4)"},
      {"PAPERSIZE=letter", "--paper a4", "595.276 x 841.89 pts (A4)"},
      {"PAPERSIZE=a4", "--paper letter", "612 x 792 pts (letter)"},
  };
  for (const auto& c : cases) {
    testing::ScratchFolder folder("tallywick_print_");
    const fs::path pdf = folder.path / "p.pdf";
    const ProgramRun run = runPrint("--print '" + pdf.string() + "' --seed 1 --no-key " + c.option, c.environment);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing::pdfPageSize(pdf), c.pageSize) << c.environment << " " << c.option;
  }
}

TEST(PrintCommand, FaultsSayWhatIsWrongAndLeaveNoFile) {
  testing::ScratchFolder folder("tallywick_print_");
  fs::create_directory(folder.path / "folder.pdf");
  std::ofstream(folder.path / "plain") << "x";
  const std::string in = folder.path.string() + "/";
  const struct {
    std::string arguments;
    int status;
    std::string error;  // the first line on standard error
  } cases[] = {
      {"--print " + in + "a.pdf --sheets 0", 2, "tallywick: --sheets 0: from 1 to 1000 sheets"},
      {"--print " + in + "a.pdf --sheets x", 2, "tallywick: --sheets x: not a whole number"},
      {"--print " + in + "a.pdf --largest-sum ten", 2, "tallywick: --largest-sum ten: not a number"},
      {"--print " + in + "a.pdf --window", 2, "tallywick: --print and --window: printing shows no drill"},
      {"--print " + in + "a.txt", 2,
       "tallywick: --print " + in + "a.txt: the file's name must end in .pdf, .svg or .png"},
      {"--print " + in + "folder.pdf", 1, "tallywick: cannot write \"" + in + "folder.pdf\": it is a folder"},
      {"--print " + in + "missing/a.pdf", 1,
       "tallywick: cannot write \"" + in + "missing/a.pdf\": No such file or directory"},
      {"--print " + in + "plain/a.pdf", 1, "tallywick: cannot write \"" + in + "plain/a.pdf\": Not a directory"},
  };
  const std::set<std::string> before = folder.names();
  for (const auto& c : cases) {
    const ProgramRun run = runPrint(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.error) << c.arguments;
    // A wrong option is followed by the usage, the printing one included.
    if (c.status == 2) {
      EXPECT_NE(run.err.find("\n       tallywick --print FILE.pdf [--sheets N]"), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.out, "") << c.arguments;
  }
  EXPECT_EQ(folder.names(), before);
}

// A print stopped by a signal while it writes: the program ends by that
// signal, as it would have, and leaves neither a part-file nor a page of the
// new print; an older print of the same name stays as it was. The signal is
// sent once the hidden folder of the pages holds a page or two, so it falls
// in the middle of the writing.
TEST(PrintCommand, StoppedBySignalLeavesNothingBehind) {
  const struct {
    int signalNumber;
    const char* file;
  } cases[] = {{SIGTERM, "sheets.pdf"}, {SIGHUP, "sheets.pdf"},  {SIGTERM, "sheets.svg"},
               {SIGHUP, "sheets.svg"},  {SIGTERM, "sheets.png"}, {SIGHUP, "sheets.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", signal " + std::to_string(c.signalNumber));
    testing::ScratchFolder folder("tallywick_print_");
    std::ofstream(folder.path / c.file) << "the older print";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::string target = (folder.path / c.file).string();
      ::execl(TALLYWICK_PROGRAM, TALLYWICK_PROGRAM, "--print", target.c_str(), "--seed", "1", "--sheets", "1000",
              "--large", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Pages in the hidden folder: for a PDF its one file, for the others two.
    const std::size_t pagesWanted = std::string(c.file).ends_with(".pdf") ? 1 : 2;
    bool writing = false;
    for (int wait = 0; wait < 20000 && !writing; ++wait) {
      for (const auto& entry : fs::directory_iterator(folder.path)) {
        std::error_code error;
        if (entry.is_directory(error) && entry.path().filename().string().starts_with(".")) {
          const auto pages = std::distance(fs::directory_iterator(entry.path(), error), fs::directory_iterator());
          writing = writing || (!error && static_cast<std::size_t>(pages) >= pagesWanted);
        }
      }
      if (!writing) ::usleep(1000);
    }
    EXPECT_TRUE(writing) << "no hidden folder of pages seen";
    ::kill(child, c.signalNumber);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signalNumber);
    EXPECT_EQ(folder.names(), std::set<std::string>{c.file});
    std::ifstream older(folder.path / c.file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), std::istreambuf_iterator<char>()), "the older print");
  }
}

// --help names every printing option, and the manual page describes each.
TEST(PrintCommand, HelpAndManualPageDescribeIt) {
  const ProgramRun help = runPrint("--help");
  ASSERT_EQ(help.status, 0);
  const std::string manual = testing::commandOutput("cat '" TALLYWICK_SOURCE "/docs/tallywick.6'");
  for (const char* option :
       {"--print FILE.pdf", "--sheets N", "--largest-sum M", "--paper a4|letter", "--large", "--no-key"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
    std::string roff;  // the manual page escapes each hyphen of an option
    for (const char* c = option; *c != '\0' && *c != ' '; ++c)
      roff += *c == '-' ? std::string("\\-") : std::string(1, *c);
    EXPECT_NE(manual.find(roff), std::string::npos) << roff;
  }
}

// A box's row as a terminal emulator shows it, inside the highlight's sides.
std::string shownInBox(const e2e::PtyTerminal& terminal, int row, int left) {
  std::string text;
  for (int column = left + 1; column < left + kBoxWidth - 1; ++column)
    text += terminal.cell(row, column).text;
  const std::size_t from = text.find_first_not_of(' ');
  return from == std::string::npos ? "" : text.substr(from, text.find_last_not_of(' ') - from + 1);
}

// The drill itself started with --largest-sum shows the printed first sheet,
// read back through libvterm.
TEST(PrintCommand, DrillStartsAtTheLargestSum) {
  e2e::ProgramStart start = e2e::seededDrill(TALLYWICK_PROGRAM);
  start.arguments.insert(start.arguments.end(), {"--largest-sum", "20"});
  e2e::PtyTerminal terminal(start);
  ASSERT_TRUE(terminal.waitForText(e2e::kTitleRow, e2e::kTitleText));
  terminal.send("x");
  const WrittenSheet expected = testing::sheetsTheDrillShows(1, 20, 1).front();
  const auto sheetShown = [&] {
    for (int k = 1; k <= kProblemsPerSheet; ++k) {
      const WrittenProblem& problem = expected[static_cast<std::size_t>(k - 1)];
      if (shownInBox(terminal, boxTopOf(k) + 1, boxLeftOf(k)) != problem.first) return false;
      if (shownInBox(terminal, boxTopOf(k) + 2, boxLeftOf(k)) != "+  " + problem.second &&
          shownInBox(terminal, boxTopOf(k) + 2, boxLeftOf(k)) != "+ " + problem.second)
        return false;
    }
    return true;
  };
  EXPECT_TRUE(terminal.waitUntil(sheetShown)) << terminal.screenText();
  // And it is not the sheet of the default largest sum.
  EXPECT_NE(expected, testing::sheetsTheDrillShows(1, std::nullopt, 1).front());
}

}  // namespace
}  // namespace tallywick
