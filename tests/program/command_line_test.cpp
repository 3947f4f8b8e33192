// The command line, case by case: what each asks for, and what is said about
// one that is wrong.
#include "program/command_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/text_lines.hpp"

namespace tallywick {
namespace {

using testing::linesOf;

// A helper of its own with a vector parameter lets a test pass a braced list straight in, as
// parse({"--history"}) does further down, and gives the case tables one call to go through.
CommandLine parse(const std::vector<std::string_view>& arguments) {
  return parseCommandLine(arguments);
}

// Each row is a command line that must be accepted: the error stays empty, and the four option
// fields are compared. The empty row pins the defaults, and the row with "--seed 7 --seed 8" pins
// that the later of two seeds wins instead of being refused.
TEST(CommandLine, WhatEachAsksFor) {
  const struct {
    std::vector<std::string_view> arguments;
    Display display;
    // An empty optional means that no seed was given, which compares unequal to any number, 0
    // included.
    std::optional<double> seed;
    bool help;
    bool version;
  } cases[] = {
      {{}, Display::Choose, std::nullopt, false, false},
      {{"--terminal"}, Display::Terminal, std::nullopt, false, false},
      {{"--window"}, Display::Window, std::nullopt, false, false},
      {{"--seed", "1"}, Display::Choose, 1.0, false, false},
      {{"--seed=-2.5"}, Display::Choose, -2.5, false, false},
      {{"--window", "--seed", "7", "--seed", "8"}, Display::Window, 8.0, false, false},
      {{"--help"}, Display::Choose, std::nullopt, true, false},
      {{"-h", "--version"}, Display::Choose, std::nullopt, true, true},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.arguments);
    // The rows have no names, so the arguments are printed with a failure to tell which row it
    // was. EXPECT rather than ASSERT lets the remaining rows run.
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.error, "") << shown;
    EXPECT_EQ(line.options.display, c.display) << shown;
    EXPECT_EQ(line.options.drill.seed, c.seed) << shown;
    EXPECT_EQ(line.options.help, c.help) << shown;
    EXPECT_EQ(line.options.version, c.version) << shown;
  }
}

TEST(CommandLine, SaysWhatIsWrong) {
  // The whole sentence is compared, so a change of wording in the parser has to be made here too.
  // A value is quoted as it was typed: "--seed abc" when it came as its own word, "--seed=abc"
  // when it was joined. Two options that clash are named in a fixed order, so "--window ...
  // --terminal" still reads "--terminal and --window". The last row has two clashes, and the one
  // about the display is reported.
  const struct {
    std::vector<std::string_view> arguments;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "--bogus: unknown option"},
      {{"-x"}, "-x: unknown option"},
      {{"extra"}, "extra: not an option (the drill takes no other arguments)"},
      {{"--seed"}, "--seed: needs a number"},
      {{"--seed", "abc"}, "--seed abc: not a number"},
      {{"--seed", "1x"}, "--seed 1x: not a number"},
      {{"--seed", "inf"}, "--seed inf: not a number"},
      {{"--seed", "nan"}, "--seed nan: not a number"},
      {{"--seed="}, "--seed=: not a number"},
      {{"--seed=abc"}, "--seed=abc: not a number"},
      {{"--terminal", "--window"}, "--terminal and --window: only one of them"},
      {{"--window", "--seed", "1", "--terminal"}, "--terminal and --window: only one of them"},
      // The first fault is the one named.
      {{"--seed", "x", "--bogus"}, "--seed x: not a number"},
      {{"--help", "--bogus"}, "--bogus: unknown option"},
      // A value after "=" only for an option of one value.
      {{"--terminal=1"}, "--terminal=1: unknown option"},
      {{"--report", "r.pdf", "--from-csv=a.csv"}, "--from-csv=a.csv: unknown option"},
      {{"-h=1"}, "-h=1: unknown option"},
      // What goes with what, whatever the order.
      {{"--practice", "--history-csv"}, "--practice and --history-csv: practice is for the drill"},
      {{"--print", "a.pdf", "--history"}, "--history and --print: only one of them"},
      {{"--history-csv", "--report", "r.pdf"}, "--report and --history-csv: only one of them"},
      {{"--terminal", "--window", "--history", "--history-csv"}, "--terminal and --window: only one of them"},
  };
  for (const auto& c : cases) {
    // Only the error is compared; these cases promise nothing about the options left behind by a
    // refused line.
    EXPECT_EQ(parse(c.arguments).error, c.error) << ::testing::PrintToString(c.arguments);
  }
}

// The history's options: whose it is, whether it is kept, and the commands
// that read it. A name is taken as it is written, or refused with why.
TEST(CommandLine, TheHistorysOptions) {
  // Three ways of giving no usable name have three messages: nothing after "--child" needs a name,
  // "" cannot be empty, and "   " cannot be blank. A following word that starts with "-" is taken
  // as the name and refused, so "--child --practice" does not quietly turn practice on or off. The
  // long name is 40 digits and an "x", 41 characters, one more than the limit.
  const struct {
    std::vector<std::string_view> arguments;
    // With no --child the name is "child", the default the first row pins.
    std::string child;
    bool noHistory;
    HistoryCommand history;
    // Empty for a line that must be accepted. Where it is set, the other expected columns are not
    // compared.
    std::string error;
  } cases[] = {
      {{}, "child", false, HistoryCommand::None, ""},
      {{"--child", "Ada"}, "Ada", false, HistoryCommand::None, ""},
      {{"--child=Zoë Ann"}, "Zoë Ann", false, HistoryCommand::None, ""},
      {{"--child", "--no-history"},
       "",
       false,
       HistoryCommand::None,
       "--child: a child's name cannot begin with \"-\" (it would read as an option)"},
      // A name forgotten before another option, or one of blanks alone.
      {{"--child", "--practice", "--seed", "1"},
       "",
       false,
       HistoryCommand::None,
       "--child: a child's name cannot begin with \"-\" (it would read as an option)"},
      {{"--child=-x"},
       "",
       false,
       HistoryCommand::None,
       "--child: a child's name cannot begin with \"-\" (it would read as an option)"},
      {{"--child", "   "}, "", false, HistoryCommand::None, "--child: a child's name cannot be blank"},
      {{"--no-history", "--seed", "1"}, "child", true, HistoryCommand::None, ""},
      {{"--history", "--child", "Bo"}, "Bo", false, HistoryCommand::Table, ""},
      {{"--history-csv"}, "child", false, HistoryCommand::Csv, ""},
      {{"--child"}, "child", false, HistoryCommand::None, "--child: needs a name"},
      {{"--child", ""}, "", false, HistoryCommand::None, "--child: a child's name cannot be empty"},
      {{"--child", std::string_view("0123456789012345678901234567890123456789x")},
       "",
       false,
       HistoryCommand::None,
       "--child: a child's name can have at most 40 characters"},
      {{"--child", "a\x1b[2J"},
       "",
       false,
       HistoryCommand::None,
       "--child: a child's name cannot hold control characters"},
      {{"--history", "--history-csv"},
       "child",
       false,
       HistoryCommand::Csv,
       "--history and --history-csv: only one of them"},
      {{"--no-history", "--history"},
       "child",
       true,
       HistoryCommand::Table,
       "--no-history and --history: only one of them"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.arguments);
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.error, c.error) << shown;
    // A refused line is judged by its message alone, so the values written beside an error in the
    // table have no effect on the result.
    if (!c.error.empty()) continue;
    EXPECT_EQ(line.options.drill.child, c.child) << shown;
    EXPECT_EQ(line.options.noHistory, c.noHistory) << shown;
    EXPECT_EQ(line.options.history, c.history) << shown;
  }
}

// The sheet a print begins at: a whole number, only with --print.
TEST(CommandLine, TheFirstSheetPrinted) {
  // The range runs from 1 to 1000000: 0, -2 and 1000001 fall outside it, and 2.5 is refused
  // earlier as no whole number. The third row puts --first-sheet before --print, so whether
  // --print is there cannot be decided at the moment --first-sheet is read.
  const struct {
    std::vector<std::string_view> arguments;
    // 1 is what a print without --first-sheet begins at. The 0 in the refused rows is a filler
    // that the loop skips.
    int firstSheet;
    std::string error;
  } cases[] = {
      {{"--print", "a.pdf"}, 1, ""},
      {{"--print", "a.pdf", "--first-sheet", "3"}, 3, ""},
      {{"--first-sheet=1000000", "--seed", "4", "--print", "a.pdf"}, 1000000, ""},
      {{"--print", "a.pdf", "--first-sheet", "0"}, 0, "--first-sheet 0: from sheet 1 to sheet 1000000"},
      {{"--print", "a.pdf", "--first-sheet", "-2"}, 0, "--first-sheet -2: from sheet 1 to sheet 1000000"},
      {{"--print", "a.pdf", "--first-sheet=1000001"}, 0, "--first-sheet=1000001: from sheet 1 to sheet 1000000"},
      {{"--print", "a.pdf", "--first-sheet", "2.5"}, 0, "--first-sheet 2.5: not a whole number"},
      {{"--print", "a.pdf", "--first-sheet"}, 0, "--first-sheet: needs a value"},
      {{"--first-sheet", "2"}, 0, "--first-sheet: only with --print FILE"},
      {{"--report", "r.pdf", "--first-sheet", "2"}, 0, "--first-sheet: only with --print FILE"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.arguments);
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.error, c.error) << shown;
    if (!c.error.empty()) continue;
    // This must be an ASSERT, because the next line reads through print; it ends the whole test,
    // not just this row.
    ASSERT_TRUE(line.options.print) << shown;
    EXPECT_EQ(line.options.print->firstSheet, c.firstSheet) << shown;
  }
}

// --import-csv: its files up to the next option, never beside another
// command, --no-history or --practice.
TEST(CommandLine, TheFilesImported) {
  // In the third row the list stops at --child, so "Ada" is a name and not a third file. In
  // "--import-csv --seed 1" the list stops before it starts, and the 1 is not taken for a file.
  // The form with "=" is refused even for a single file, since the option takes a list.
  const struct {
    std::vector<std::string_view> arguments;
    // Compared as a vector, so the files must also keep the order they were typed in.
    std::vector<std::string> files;
    std::string error;
  } cases[] = {
      {{}, {}, ""},
      {{"--import-csv", "a.csv"}, {"a.csv"}, ""},
      {{"--import-csv", "a.csv", "b.csv", "--child", "Ada"}, {"a.csv", "b.csv"}, ""},
      {{"--import-csv"}, {}, "--import-csv: needs one CSV file or more"},
      {{"--import-csv", "--seed", "1"}, {}, "--import-csv: needs one CSV file or more"},
      {{"--import-csv=a.csv"}, {}, "--import-csv=a.csv: unknown option"},
      {{"--import-csv", "a.csv", "--history"}, {}, "--history and --import-csv: only one of them"},
      {{"--report", "r.pdf", "--import-csv", "a.csv"}, {}, "--report and --import-csv: only one of them"},
      {{"--import-csv", "a.csv", "--print", "p.pdf"}, {}, "--import-csv and --print: only one of them"},
      {{"--no-history", "--import-csv", "a.csv"}, {}, "--no-history and --import-csv: only one of them"},
      {{"--practice", "--import-csv", "a.csv"}, {}, "--practice and --import-csv: practice is for the drill"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.arguments);
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.error, c.error) << shown;
    if (c.error.empty()) {
      EXPECT_EQ(line.options.importCsv, c.files) << shown;
    }
  }
}

// --children: alone, or with options that change nothing of it; never beside
// another command or --practice.
TEST(CommandLine, TheChildrenListed) {
  // --terminal is accepted beside --children although nothing is displayed by a drill; the
  // commands and --practice are refused, whichever of the two comes first.
  const struct {
    std::vector<std::string_view> arguments;
    std::string error;
  } cases[] = {
      {{"--children"}, ""},
      {{"--children", "--terminal"}, ""},
      {{"--children", "--history"}, "--history and --children: only one of them"},
      {{"--history-csv", "--children"}, "--history-csv and --children: only one of them"},
      {{"--children", "--import-csv", "a.csv"}, "--children and --import-csv: only one of them"},
      {{"--children", "--report", "r.pdf"}, "--report and --children: only one of them"},
      {{"--practice", "--children"}, "--practice and --children: practice is for the drill"},
      {{"--children=1"}, "--children=1: unknown option"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.arguments);
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.error, c.error) << shown;
    if (c.error.empty()) {
      EXPECT_TRUE(line.options.children) << shown;
    }
  }
  // The rows above only look for true, so this check is what fails if the flag were set for
  // another command.
  EXPECT_FALSE(parse({"--history"}).options.children);
}

// ------------------------------------------------------------ the table

std::string written(const OptionRow& row) {
  // An option with an argument gives "--seed N", one without gives its bare name. No blank may
  // trail the bare name, because the callers put "]" right behind the result or look at the
  // character that follows it.
  return row.argument.empty() ? std::string(row.name) : std::string(row.name) + " " + std::string(row.argument);
}

// The words of `text` that are options: "--" and a letter, up to a space, a
// bracket, a bar, a comma or a parenthesis.
std::vector<std::string> optionsNamedIn(const std::string& text) {
  std::vector<std::string> named;
  // The search goes on two characters later, so a longer run of dashes is stepped through and the
  // loop ends. An option named twice is returned twice.
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
    // The length is tested before the character is read, so a "--" at the very end of the text is
    // skipped, as is one followed by anything but a small letter.
    if (at + 2 >= text.size() || text[at + 2] < 'a' || text[at + 2] > 'z') continue;
    // In "[--seed N]" the option starts at 1 and the blank is at 7, so six characters are taken:
    // "--seed". "=", ":" and a line end stop a name too, but a full stop does not: "--seed." would
    // be looked up with its dot and not be found. With no stop character left, the length reaches
    // past the end and substr cuts it to the rest of the text.
    const std::size_t end = text.find_first_of(" []|,()=\n:", at);
    named.push_back(text.substr(at, end - at));
  }
  return named;
}

bool inTheTable(std::string_view name) {
  // Held in a variable so that begin and end belong to the same object, whatever optionTable
  // returns.
  const auto rows = optionTable();
  // The whole name has to match, so "--history" is not found by way of "--history-csv".
  return std::any_of(rows.begin(), rows.end(), [&](const OptionRow& row) { return row.name == name; });
}

// Every option of the table is in the usage with its argument, and nothing
// the usage names is missing from the table.
TEST(OptionTable, TheUsageNamesEveryOption) {
  const std::string usage = usageText();
  // rfind with position 0 can match nowhere but at the start, so this is a test for a prefix.
  ASSERT_EQ(usage.rfind("usage: tallywick ", 0), 0u) << usage;
  for (const OptionRow& row : optionTable()) {
    // An option stands either in brackets of its own or at the head of a form of the command,
    // right after the program's name or after a bar.
    const bool bracketed = usage.find("[" + written(row) + "]") != std::string::npos;
    const bool leading = usage.find("tallywick " + written(row)) != std::string::npos ||
                         usage.find("| " + written(row)) != std::string::npos;
    EXPECT_TRUE(bracketed || leading) << row.name << " in\n" << usage;
  }
  // The other direction: a name left in the usage after its row was removed or renamed fails here.
  for (const std::string& name : optionsNamedIn(usage))
    EXPECT_TRUE(inTheTable(name)) << name;
  // 79 leaves one column free on a terminal of 80. The size counts bytes, so a letter outside
  // ASCII would count more than once.
  for (const std::string& line : linesOf(usage))
    EXPECT_LE(line.size(), 79u) << line;
}

// --help: each option has its one entry, under its group's title, and says
// nothing of an option the table does not have.
TEST(OptionTable, TheHelpHasOneEntryForEachOption) {
  const std::string help = helpText();
  ASSERT_EQ(help.rfind(usageText() + "\n", 0), 0u) << "the usage heads the help";
  const std::vector<std::string> lines = linesOf(help);
  for (const OptionRow& row : optionTable()) {
    // Adds the option's name to any failure below, until the end of this pass.
    SCOPED_TRACE(row.name);
    // Line numbers rather than a count, because the place of the entry is needed to find its
    // title.
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const std::string entry = "  " + written(row);
      // The character after the entry decides: a line end, a blank or a comma (before an alias)
      // closes it. For "--history" the line of "--history-csv" has "-" there and is not counted.
      // The length is compared first, so the index stays inside the line.
      if (line.rfind(entry, 0) == 0 &&
          (line.size() == entry.size() || line[entry.size()] == ' ' || line[entry.size()] == ','))
        entries.push_back(i);
    }
    // Stops the test when there is no entry, since entries[0] is read next.
    ASSERT_EQ(entries.size(), 1u);
    // Its group's title is the last one above it.
    const std::string title = std::string(optionGroupTitle(row.group)) + ":";
    std::size_t above = entries[0];
    // Entries and their descriptions are indented and titles are not, so the walk up passes blank
    // and indented lines and stops at the first that begins in column one. Testing for 0 first
    // keeps the unsigned index from wrapping.
    while (above > 0 && (lines[above].empty() || lines[above][0] == ' '))
      --above;
    EXPECT_EQ(lines[above], title);
  }
  for (const std::string& name : optionsNamedIn(help))
    EXPECT_TRUE(inTheTable(name)) << name;
  for (const std::string& line : linesOf(help))
    EXPECT_LE(line.size(), 79u) << line;
}

// An entry of the manual page: the option, its argument, and the title of
// the subsection it stands in.
struct ManualEntry {
  // Filled in by manualEntries, which knows the subsection; entryOfTag leaves it empty.
  std::string group;
  std::string name;
  std::string argument;
  // Compares group, name and argument, which is what lets whole vectors of entries be compared
  // below.
  bool operator==(const ManualEntry&) const = default;
};

// GoogleTest finds this operator and uses it to print the entries when the comparison of the lists
// fails.
std::ostream& operator<<(std::ostream& out, const ManualEntry& e) {
  return out << e.group << ": " << e.name << (e.argument.empty() ? "" : " ") << e.argument;
}

// ".BI \-\-seed " N"" as the option and its argument.
ManualEntry entryOfTag(std::string tag) {
  // A tag without a blank loses nothing: npos + 1 is 0, so no characters are erased.
  tag.erase(0, tag.find(' ') + 1);  // the font macro
  std::string plain;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    // The two characters "\-" become one dash, and the extra step skips the second of them. At the
    // last character compare sees just one character and does not match. Quotes are dropped, but
    // the blanks inside them stay: \-\-seed " N" becomes "--seed", two blanks and "N".
    if (tag.compare(i, 2, "\\-") == 0) {
      plain += '-';
      ++i;
    } else if (tag[i] != '"') {
      plain += tag[i];
    }
  }
  // Reading word by word swallows runs of blanks, so the doubled blank left by a quoted argument
  // does no harm.
  std::istringstream words(plain);
  ManualEntry entry;
  words >> entry.name;
  std::string word;
  while (words >> word) {
    // The comma has to stand as a word by itself to end the argument; one attached to the name or
    // the argument would be kept as part of it.
    if (word == ",") break;  // an alias follows
    entry.argument += (entry.argument.empty() ? "" : " ") + word;
  }
  return entry;
}

// The options that the manual page's tagged paragraphs name, by section
// (.SH) and subsection (.SS).
std::vector<std::pair<std::string, ManualEntry>> manualEntries() {
  // If the page cannot be opened the loop does not run and the list is empty, which then shows as
  // a difference from the table.
  std::ifstream in(TALLYWICK_MANUAL_PAGE);
  std::vector<std::pair<std::string, ManualEntry>> entries;
  std::string section;
  std::string subsection;
  // True while the line being read directly follows a .TP request, which is where roff expects the
  // paragraph's tag.
  bool tagNext = false;
  for (std::string line; std::getline(in, line);) {
    // A new section forgets the subsection, so an entry before the section's first .SS does not
    // carry a title from the section before. The comma keeps both steps under the one if.
    if (line.rfind(".SH ", 0) == 0) section = line.substr(4), subsection.clear();
    if (line.rfind(".SS ", 0) == 0) subsection = line.substr(4);
    // A title of several words is quoted in the source, while the table's titles are compared
    // without quotes.
    subsection.erase(std::remove(subsection.begin(), subsection.end(), '"'), subsection.end());
    // Both conditions are needed: an option mentioned in running text has no .TP before it, and a
    // tag may be for something other than a long option.
    if (tagNext && line.find("\\-\\-") != std::string::npos) {
      ManualEntry entry = entryOfTag(line);
      entry.group = subsection;
      entries.emplace_back(section, entry);
    }
    // Set after the test above, so it speaks of the next line and the .TP line is not taken for
    // its own tag.
    tagNext = line.rfind(".TP", 0) == 0;
  }
  return entries;
}

// The manual page's OPTIONS have the table's options, group by group in the
// table's order, each once; no other section describes an option of its own.
TEST(OptionTable, TheManualPageHasEveryOptionInItsGroup) {
  std::vector<ManualEntry> expected;
  for (const OptionRow& row : optionTable())
    expected.push_back({std::string(optionGroupTitle(row.group)), std::string(row.name), std::string(row.argument)});
  std::vector<ManualEntry> options;
  for (const auto& [section, entry] : manualEntries()) {
    if (section == "OPTIONS") {
      options.push_back(entry);
    } else if (section != "EXAMPLES") {
      // Records a failure and goes on, so one run lists all the strays. Tags in EXAMPLES are whole
      // command lines that may name options, and are passed over.
      ADD_FAILURE() << entry.name << " is described in " << section;
    }
  }
  // One comparison of vectors covers a missing, extra or repeated option, a wrong argument or
  // group, and the order.
  EXPECT_EQ(options, expected);
}

// The manual page's synopsis names every option of the table, and no other.
TEST(OptionTable, TheManualPagesSynopsisNamesEveryOption) {
  std::ifstream in(TALLYWICK_MANUAL_PAGE);
  std::string synopsis;
  bool inSynopsis = false;
  for (std::string line; std::getline(in, line);) {
    // Switched on by the exact heading and off again by the next .SH, whatever that is.
    if (line.rfind(".SH ", 0) == 0) inSynopsis = line == ".SH SYNOPSIS";
    if (!inSynopsis) continue;
    // Each replacement takes one backslash away, so searching again from the start comes to an
    // end. Without it optionsNamedIn would not see "\-\-" as two dashes.
    for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-"))
      line.replace(at, 2, "-");
    synopsis += line + "\n";
  }
  std::vector<std::string> named = optionsNamedIn(synopsis);
  // unique drops only equal neighbours, so the names are sorted first. Repeats in the synopsis are
  // allowed, and its order is free, unlike that of the OPTIONS section.
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  std::vector<std::string> expected;
  for (const OptionRow& row : optionTable())
    expected.emplace_back(row.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(named, expected) << synopsis;
}

// The README's section on the options shows the usage as the program
// prints it.
TEST(OptionTable, TheReadmeShowsTheUsage) {
  std::ifstream in(TALLYWICK_README);
  const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t options = readme.find("\n## Options\n");
  // Past this point the position is used as the start of substr, which throws for npos.
  ASSERT_NE(options, std::string::npos);
  // Equal positions mean that the first bare fence after the heading opens a block holding exactly
  // the usage, closed right after it. A fence with a language name behind it would not match.
  EXPECT_EQ(readme.find("```\n" + usageText() + "```\n", options), readme.find("```\n", options))
      << readme.substr(options, 1500);
}

}  // namespace
}  // namespace tallywick
