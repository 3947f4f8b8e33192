// --print and the options that go with it, --largest-sum for the drill too,
// and a largest sum given on the command line read exactly as "/" reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "clock/records.hpp"
#include "console/console.hpp"
#include "console/random_numbers.hpp"
#include "drill/drill_fixture.hpp"
#include "drill/generate_problems.hpp"
#include "paper/drill_screens.hpp"
#include "program/command_line.hpp"
#include "program/print_command.hpp"
#include "sheet/sheet_geometry.hpp"
#include "support/radix_forms.hpp"
#include "support/scratch_folder.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

// Follows the print options from the command line to the finished page. The first tests compare
// parsed options, error texts and the reading of a largest sum; the later ones check that two ways
// to the same sheet agree. For those, the expected problems come from drawProblems, drillSheets or
// the drill's own screens, and are set against what a test machine shows or what runPrintCommand
// writes as SVG. Both sides must start from the same seed and draw the same sheets in the same
// order, or they drift apart.
CommandLine parse(const std::vector<std::string_view>& arguments) {
  return parseCommandLine(arguments);
}

TEST(PrintOptions, WhatEachAsksFor) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* file;  // nullptr: no printing
    // This field and the next three are compared only in rows that name a file; in the others they
    // are fillers.
    int sheets;
    // The paper's name as the program spells it, not as typed: a4 becomes "A4".
    std::optional<std::string_view> paper;
    bool large;
    bool answerKey;
    std::optional<float> largestSum;
  } cases[] = {
      {{"--print", "a.pdf"}, "a.pdf", 1, std::nullopt, false, true, std::nullopt},
      {{"--print=b.PDF", "--sheets", "1000"}, "b.PDF", 1000, std::nullopt, false, true, std::nullopt},
      {{"--sheets=3", "--paper", "Letter", "--print", "c.svg", "--large", "--no-key"},
       "c.svg",
       3,
       "Letter",
       true,
       false,
       std::nullopt},
      {{"--print", "d.png", "--paper=a4", "--largest-sum", "20", "--seed", "4"}, "d.png", 1, "A4", false, true, 20},
      {{"--largest-sum=&H1F"}, nullptr, 1, std::nullopt, false, true, 31},
      {{"--window", "--largest-sum", "-5"}, nullptr, 1, std::nullopt, false, true, -5},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    const CommandLine line = parse(c.arguments);
    ASSERT_EQ(line.error, "") << shown;
    // The largest sum belongs to the drill's options, so it is checked in every row, printing or
    // not. &H1F is 1 * 16 + 15 = 31, and a value given as its own argument may begin with a dash,
    // as -5 does.
    EXPECT_EQ(line.options.drill.largestSum, c.largestSum) << shown;
    ASSERT_EQ(line.options.print.has_value(), c.file != nullptr) << shown;
    if (!line.options.print) continue;
    const PrintOptions& print = *line.options.print;
    EXPECT_EQ(print.file, c.file) << shown;
    EXPECT_EQ(print.sheets, c.sheets) << shown;
    // Turned into an optional name so that a paper not given compares equal to nullopt without
    // being dereferenced.
    EXPECT_EQ(print.paper ? std::optional<std::string_view>(print.paper->name) : std::nullopt, c.paper) << shown;
    EXPECT_EQ(print.large, c.large) << shown;
    EXPECT_EQ(print.answerKey, c.answerKey) << shown;
  }
}

TEST(PrintOptions, SaysWhatIsWrong) {
  // For --sheets the form is judged apart from the size: -1 and a number of twenty digits are
  // whole numbers out of range, while +3, 2.5 and a lone dash are no whole numbers at all.
  const struct {
    std::vector<std::string_view> arguments;
    const char* error;
  } cases[] = {
      {{"--print"}, "--print: needs a file name"},
      {{"--print="}, "--print: needs a file name"},
      {{"--print", "sheets.txt"}, "--print sheets.txt: the file's name must end in .pdf, .svg or .png"},
      {{"--print", "sheets"}, "--print sheets: the file's name must end in .pdf, .svg or .png"},
      {{"--print", "a.pdf", "--sheets", "0"}, "--sheets 0: from 1 to 1000 sheets"},
      {{"--print", "a.pdf", "--sheets", "1001"}, "--sheets 1001: from 1 to 1000 sheets"},
      {{"--print", "a.pdf", "--sheets", "x"}, "--sheets x: not a whole number"},
      {{"--print", "a.pdf", "--sheets", "-1"}, "--sheets -1: from 1 to 1000 sheets"},
      {{"--print", "a.pdf", "--sheets", "2.5"}, "--sheets 2.5: not a whole number"},
      {{"--print", "a.pdf", "--sheets=99999999999"}, "--sheets=99999999999: from 1 to 1000 sheets"},
      {{"--print", "a.pdf", "--sheets=-99999999999999999999"}, "--sheets=-99999999999999999999: from 1 to 1000 sheets"},
      {{"--print", "a.pdf", "--sheets", "+3"}, "--sheets +3: not a whole number"},
      {{"--print", "a.pdf", "--sheets", "-"}, "--sheets -: not a whole number"},
      {{"--print", "a.pdf", "--sheets"}, "--sheets: needs a value"},
      {{"--print", "a.pdf", "--largest-sum", "ten"}, "--largest-sum ten: not a number"},
      {{"--largest-sum", "15 apples"}, "--largest-sum 15 apples: not a number"},
      {{"--largest-sum="}, "--largest-sum=: not a number"},
      {{"--print", "a.pdf", "--paper", "a3"}, "--paper a3: a4 or letter"},
      {{"--print", "a.pdf", "--window"}, "--print and --window: printing shows no drill"},
      {{"--terminal", "--print", "a.pdf"}, "--print and --terminal: printing shows no drill"},
      {{"--sheets", "3"}, "--sheets: only with --print FILE"},
      {{"--large", "--seed", "1"}, "--large: only with --print FILE"},
      {{"--no-key"}, "--no-key: only with --print FILE"},
      {{"--paper", "a4"}, "--paper: only with --print FILE"},
  };
  // Where two options exclude each other the error names --print first, whichever was typed first,
  // as the case beginning with --terminal shows.
  for (const auto& c : cases)
    EXPECT_EQ(parse(c.arguments).error, c.error) << ::testing::PrintToString(c.arguments);
}

// The texts a command line accepts, and refuses, for a largest sum.
TEST(PrintOptions, LargestSumInTheFormsThatSlashReads) {
  // Large values do not all end at the top of the range: 1E39 and 12345678 give 9999999, but 1E400
  // and the text of nineteen digits give 0. That 0 is an accepted value, not a refusal.
  const struct {
    const char* text;
    float value;
  } accepted[] = {
      {"15", 15},
      {"  15", 15},
      {"-5", -5},
      {"7.5", 7.5F},
      {".5", 0.5F},
      {"+3", 3},
      {"1E2", 100},
      {"1e2", 100},
      {"1D2", 100},
      {"0", 0},
      {"1E39", 9999999},
      {"-1E39", -4999999},
      {"12345678", 9999999},
      {"1234567890123456789", 0},
      {"1E400", 0},
  };
  // An empty optional equals no float, so a text wrongly refused fails here even where the
  // expected value is 0.
  for (const auto& c : accepted)
    EXPECT_EQ(largestSumFromText(c.text), c.value) << c.text;
  for (const testing::RadixForm& form : testing::kRadixForms)
    EXPECT_EQ(largestSumFromText(form.text), static_cast<float>(form.value)) << form.text;
  // Leading spaces are accepted before a number, but nothing may follow it, an exponent or a radix
  // prefix needs digits, and only one sign is allowed. The C library's strtod would take 0x10, inf
  // and nan; this reader must not.
  for (const char* refused :
       {"", " ", "ten", "15 apples", "1E", "2E+", "&", "&H", "&B2", "0x10", "inf", "nan", "1,5", "--5", "5-", "."})
    EXPECT_EQ(largestSumFromText(refused), std::nullopt) << refused;
}

// Typed after "/", each accepted text makes the next sheet what the command
// line's value makes of it: the same forms, range and rounding.
TEST(PrintOptions, LargestSumAsSlashTakesIt) {
  using namespace std::chrono_literals;
  for (const char* typed : {"20", "7.5", "&H1F", "-5", "1E39", "-1E39", "1E400"}) {
    SCOPED_TRACE(typed);
    testing::TestMachine machine;
    // The keys are set with their times before the run starts. The number has to be entered before
    // the second F1, since it counts only for the sheet drawn after it; Escape is the last key.
    machine.at(0s).type("x");
    machine.at(1s).pressF1();
    machine.at(2s).type("/");
    machine.at(3s).type(testing::thenEnter(typed));
    machine.at(4s).pressF1();
    machine.at(5s).type("\x1b");
    // The 8.0 is the seed, and must be the one given to seedRandomNumbers below.
    machine.run([](Console& console) { runDrill(console, DrillOptions{8.0}); });

    // The drill's second sheet: drawn after a first one at 10.
    RandomNumbers random;
    seedRandomNumbers(random, 8.0);
    ProblemSheet sheet;
    // This sheet is overwritten and never compared, but drawing it moves the random numbers on as
    // the drill's first sheet did. Without it, or with a new seeding before the second draw, the
    // expected problems would be the wrong ones.
    ASSERT_TRUE(drawProblems(sheet, kDefaultMaxSum, [&random] { return nextRandomNumber(random); }));
    const std::optional<float> largestSum = largestSumFromText(typed);
    ASSERT_TRUE(largestSum);
    ASSERT_TRUE(drawProblems(sheet, *largestSum, [&random] { return nextRandomNumber(random); }));
    for (int k = 1; k <= kProblemsPerSheet; ++k) {
      // The first addend's number text ends in the box's middle column.
      const std::string first = numberText(sheet[k].first);
      const int last = boxLeftOf(k) + 8;
      // The starting column is counted back from the last one: a text of three characters ending
      // in column 20 starts at 20 + 1 - 3 = 18.
      EXPECT_EQ(testing::glyphs(machine.console(), boxTopOf(k) + 1, last + 1 - static_cast<int>(first.size()), last),
                first)
          << "problem " << k;
    }
  }
}

// The drill started with --largest-sum shows from its first sheet what the
// printed sheets show.
TEST(PrintOptions, DrillStartsAtTheLargestSum) {
  for (const float largestSum : {20.0F, 3.0F, -5.0F}) {
    // Seed, largest sum and number of sheets must be the same in both calls. The second sheet
    // shows that the largest sum still holds after the first.
    const std::vector<testing::WrittenSheet> shown = testing::sheetsTheDrillShows(11, largestSum, 2);
    const std::vector<ProblemSheet> drawn = drillSheets(11, largestSum, 2);
    for (std::size_t s = 0; s < 2; ++s) {
      for (int k = 1; k <= kProblemsPerSheet; ++k) {
        std::string first = numberText(drawn[s][k].first);
        // numberText can put a space before the digits, and the texts read from the screen come
        // without it.
        first.erase(0, first.find_first_not_of(' '));
        // A drawn sheet is indexed from 1, a shown one from 0, hence the k - 1.
        EXPECT_EQ(shown[s][static_cast<std::size_t>(k - 1)].first, first) << largestSum << ", problem " << k;
      }
    }
  }
}

// The problems of an SVG page of ours in the order drawn: each first addend,
// "+" and second addend, the texts in the digits' face.
std::vector<testing::WrittenProblem> problemsOfSvg(const std::filesystem::path& path) {
  std::ifstream in(path);
  const std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Only text elements whose font family begins with Andika match, which keeps other writing on
  // the page out; the group captures what stands between the tags.
  static const std::regex kDigits(R"(<text[^>]*font-family="Andika[^>]*>([^<]*)</text>)");
  std::vector<std::string> texts;
  // The iterator refers to svg and kDigits instead of copying them, so both must outlive the loop.
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kDigits); it != std::sregex_iterator(); ++it)
    texts.push_back((*it)[1]);
  std::vector<testing::WrittenProblem> problems;
  // Three texts make one problem. An incomplete group at the end is dropped: seven texts give two
  // problems.
  for (std::size_t i = 0; i + 2 < texts.size(); i += 3) {
    // Fails if a stray text has shifted the groups of three, which would otherwise pair the wrong
    // addends.
    EXPECT_EQ(texts[i + 1], "+");
    problems.push_back({texts[i], texts[i + 2]});
  }
  return problems;
}

// Printing from a later sheet of a seed gives the sheets the drill shows
// there, numbered as the drill counts them, and says how to print them again.
TEST(PrintOptions, FromAFirstSheetTheDrillsLaterSheets) {
  // Five sheets are enough, since the last round prints two from sheet 4 on, which are sheets 4
  // and 5.
  const std::vector<testing::WrittenSheet> shown = testing::sheetsTheDrillShows(5, std::nullopt, 5);
  for (const int firstSheet : {1, 2, 4}) {
    SCOPED_TRACE("from sheet " + std::to_string(firstSheet));
    // A new folder in each round, so the list of names below holds only the files of that round.
    testing::ScratchFolder folder("tallywick_print_options_");
    PrintOptions print;
    print.file = folder.path / "s.svg";
    print.sheets = 2;
    print.firstSheet = firstSheet;
    print.paper = paper::kA4;
    print.answerKey = false;
    DrillOptions drill;
    // The same seed as the sheets shown above; the largest sum is left unset on both sides.
    drill.seed = 5;
    ::testing::internal::CaptureStdout();
    const int status = runPrintCommand(print, drill);
    // The captured output is fetched before the status is asserted, so the capture has ended even
    // if that assertion leaves the test.
    const std::string said = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, kExitNormal);
    // The number in a file's name counts the pages of this run, not the sheets of the seed: from
    // sheet 4 the names are still s.svg and s-2.svg.
    EXPECT_EQ(folder.names(), (std::set<std::string>{"s.svg", "s-2.svg"}));
    for (int k = 0; k < 2; ++k) {
      const auto page = folder.path / (k == 0 ? "s.svg" : "s-2.svg");
      // Sheets count from 1 and the vector from 0: the second page from sheet 4 is index 4 - 1 + 1
      // = 4, the fifth sheet.
      const testing::WrittenSheet& screen = shown[static_cast<std::size_t>(firstSheet - 1 + k)];
      EXPECT_EQ(problemsOfSvg(page), std::vector<testing::WrittenProblem>(screen.begin(), screen.end()))
          << "page " << k + 1;
    }
    // The hint names --first-sheet only when printing did not begin at sheet 1.
    const std::string again = firstSheet == 1
                                  ? "(--seed 5 makes them again)"
                                  : "(--seed 5 --first-sheet " + std::to_string(firstSheet) + " makes them again)";
    EXPECT_NE(said.find(again), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace tallywick
