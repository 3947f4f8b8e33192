#include "program/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <vector>

#include "clock/records.hpp"
#include "history/child_name.hpp"
#include "paper/render.hpp"
#include "paper/worksheet_layout.hpp"

namespace tallywick {

namespace {

bool isDigitIn(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0' < base;
  if (base == 16) return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return false;
}

std::size_t digitsFrom(std::string_view text, std::size_t i, int base) {
  const std::size_t start = i;
  while (i < text.size() && isDigitIn(text[i], base))
    ++i;
  return i - start;
}

// The forms textValue reads: "15", "-7.5", ".5", "1E2", "1D2", "&H1F",
// "&O17", "&17", "&B101", after any spaces. Only the whole text counts: "/"
// reads "15 apples" as 15, but on a command line that is a mistake.
bool isWholeNumber(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string_view::npos) return false;
  if (text[i] == '&') {
    ++i;
    int base = 8;
    if (i < text.size()) {
      const char c = text[i];
      if (c == 'H' || c == 'h') base = 16;
      if (c == 'B' || c == 'b') base = 2;
      if (c == 'H' || c == 'h' || c == 'B' || c == 'b' || c == 'O' || c == 'o' || c == 'Q' || c == 'q') ++i;
    }
    const std::size_t digits = digitsFrom(text, i, base);
    return digits > 0 && i + digits == text.size();
  }
  if (text[i] == '+' || text[i] == '-') ++i;
  std::size_t digits = digitsFrom(text, i, 10);
  i += digits;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction = digitsFrom(text, i + 1, 10);
    digits += fraction;
    i += 1 + fraction;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent = digitsFrom(text, i, 10);
    if (exponent == 0) return false;
    i += exponent;
  }
  return i == text.size();
}

// A count written as a whole number, a sign allowed; nothing for any other
// text. A count out of an int's range is still a whole number: too many.
std::optional<long long> wholeNumberFromText(std::string_view text) {
  long long count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (error == std::errc::result_out_of_range) return text.front() == '-' ? -1 : paper::kMostSheets + 1LL;
  if (error != std::errc()) return std::nullopt;
  return count;
}

}  // namespace

std::optional<float> largestSumFromText(std::string_view text) {
  if (!isWholeNumber(text)) return std::nullopt;
  return maxSumFromTyped(textValue(text));
}

// ---------------------------------------------------------------- the parse

struct OptionParse {
  Options options;
  // The options given, by their names, in the order given: what goes with
  // what is checked against them once every option is read.
  std::vector<std::string_view> given;
  // What the printing options set, --print given or not, so that --report
  // can take the paper and a printing option without --print is named.
  std::optional<PrintOptions> printing;
};

namespace {

bool wasGiven(const OptionParse& parse, std::string_view name) {
  return std::find(parse.given.begin(), parse.given.end(), name) != parse.given.end();
}

PrintOptions& printing(OptionParse& parse) {
  if (!parse.printing) parse.printing.emplace();
  return *parse.printing;
}

// What a file's name says the file will be, or why it cannot be written.
std::string pagesFileProblem(const GivenValue& given, std::string_view option) {
  if (given.value.empty()) return std::string(option) + ": needs a file name";
  if (!paper::formatFromPath(given.value)) return given.shown + ": the file's name must end in .pdf, .svg or .png";
  return {};
}

// --------------------------------------------------------------- the takers

std::string takeNothing(OptionParse&, const GivenValue&) {
  return {};
}

std::string takeHelp(OptionParse& parse, const GivenValue&) {
  parse.options.help = true;
  return {};
}

std::string takeVersion(OptionParse& parse, const GivenValue&) {
  parse.options.version = true;
  return {};
}

std::string takeSeed(OptionParse& parse, const GivenValue& given) {
  parse.options.drill.seed = seedFromText(given.value);
  return parse.options.drill.seed ? std::string() : given.shown + ": not a number";
}

std::string takeLargestSum(OptionParse& parse, const GivenValue& given) {
  parse.options.drill.largestSum = largestSumFromText(given.value);
  return parse.options.drill.largestSum ? std::string() : given.shown + ": not a number";
}

// A name is only ever data: checked here, then bound as a value wherever it
// is kept. A name taken from the next argument may be an option the child's
// name was forgotten before; the check refuses it then.
std::string takeChild(OptionParse& parse, const GivenValue& given) {
  parse.options.drill.child = std::string(given.value);
  const std::string problem = childNameProblem(given.value);
  return problem.empty() ? problem : "--child: " + problem;
}

std::string takeNoHistory(OptionParse& parse, const GivenValue&) {
  parse.options.noHistory = true;
  return {};
}

std::string takeHistory(OptionParse& parse, const GivenValue&) {
  parse.options.history = HistoryCommand::Table;
  return {};
}

std::string takeHistoryCsv(OptionParse& parse, const GivenValue&) {
  parse.options.history = HistoryCommand::Csv;
  return {};
}

std::string takeChildren(OptionParse& parse, const GivenValue&) {
  parse.options.children = true;
  return {};
}

std::string takeImportCsv(OptionParse& parse, const GivenValue& given) {
  parse.options.importCsv.assign(given.values.begin(), given.values.end());
  return {};
}

std::string takePractice(OptionParse& parse, const GivenValue&) {
  parse.options.practice = true;
  return {};
}

std::string takeReport(OptionParse& parse, const GivenValue& given) {
  if (!parse.options.report) parse.options.report.emplace();
  parse.options.report->file = std::string(given.value);
  return pagesFileProblem(given, "--report");
}

std::string takeFromCsv(OptionParse& parse, const GivenValue& given) {
  if (!parse.options.report) parse.options.report.emplace();
  parse.options.report->fromCsv = true;
  parse.options.report->csvFiles.assign(given.values.begin(), given.values.end());
  return {};
}

std::string takePrint(OptionParse& parse, const GivenValue& given) {
  printing(parse).file = std::string(given.value);
  return pagesFileProblem(given, "--print");
}

// A count of sheets, or of the sheet to start from, written as a whole
// number from 1 to `most`.
std::string sheetNumberProblem(const GivenValue& given, long long most, std::string_view range, int& into) {
  const std::optional<long long> number = wholeNumberFromText(given.value);
  if (!number) return given.shown + ": not a whole number";
  if (*number < 1 || *number > most) return given.shown + ": " + std::string(range);
  into = static_cast<int>(*number);
  return {};
}

std::string takeSheets(OptionParse& parse, const GivenValue& given) {
  const std::string range = "from 1 to " + std::to_string(paper::kMostSheets) + " sheets";
  return sheetNumberProblem(given, paper::kMostSheets, range, printing(parse).sheets);
}

// Only a guard against a slip of the keyboard: the sheets before the first
// are drawn and let go, and no child's run comes near this many.
constexpr long long kLatestFirstSheet = 1000000;

std::string takeFirstSheet(OptionParse& parse, const GivenValue& given) {
  const std::string range = "from sheet 1 to sheet " + std::to_string(kLatestFirstSheet);
  return sheetNumberProblem(given, kLatestFirstSheet, range, printing(parse).firstSheet);
}

std::string takePaper(OptionParse& parse, const GivenValue& given) {
  printing(parse).paper = paper::paperSizeNamed(given.value);
  return printing(parse).paper ? std::string() : given.shown + ": a4 or letter";
}

std::string takeLarge(OptionParse& parse, const GivenValue&) {
  printing(parse).large = true;
  return {};
}

std::string takeNoKey(OptionParse& parse, const GivenValue&) {
  printing(parse).answerKey = false;
  return {};
}

// ---------------------------------------------------------------- the table

using enum OptionGroup;
constexpr UsageForm kNowhere = UsageForm::None;
constexpr UsageForm kDrill = UsageForm::Drill;
constexpr UsageForm kReading = UsageForm::Reading;
constexpr UsageForm kChildren = UsageForm::Children;
constexpr UsageForm kImport = UsageForm::Import;
constexpr UsageForm kReport = UsageForm::Report;
constexpr UsageForm kPrint = UsageForm::Print;
constexpr UsageForm kHelp = UsageForm::Help;

constexpr OptionRow kOptions[] = {
    {"--terminal", "", "", Drill, "run in this terminal (the default when there is one)", kDrill, kNowhere, "",
     takeNothing},
    {"--window", "", "", Drill, "run in a window of its own (the default without a terminal)", kDrill, kNowhere, "",
     takeNothing},
    {"--seed", "", "N", Drill,
     "make the sheets from N instead of the time of day, so that they can be made again (also the printed ones)",
     kDrill | kPrint, kNowhere, "needs a number", takeSeed},
    {"--largest-sum", "", "M", Drill,
     "the largest sum of a problem, read as / reads it (10 without it); the drill starts with it, and the printed "
     "sheets are made with it",
     kDrill | kPrint, kNowhere, "needs a value", takeLargestSum},

    {"--child", "", "NAME", History,
     "whose answers are kept, read or reported: up to 40 characters, not blank, not beginning with -, =, + or @ "
     "(without it, the child with no name)",
     kDrill | kReading | kReport, kNowhere, "needs a name", takeChild},
    {"--no-history", "", "", History, "keep nothing of this run", kDrill, kNowhere, "", takeNoHistory},
    {"--history", "", "", History, "print the child's kept sheets, a summary and the map of the sums known, then end",
     kReading, kReading, "", takeHistory},
    {"--history-csv", "", "", History, "print every answer kept of the child as CSV, then end", kReading, kReading, "",
     takeHistoryCsv},
    {"--children", "", "", History, "list the children kept, with their sheets and last day, then end", kChildren,
     kChildren, "", takeChildren},
    {"--import-csv", "", "FILE...", History,
     "add the answers of CSV exports (the page's, or --history-csv of another computer) that this history does not "
     "have yet, then end",
     kImport, kImport, "needs one CSV file or more", takeImportCsv},

    {"--practice", "", "", PracticeAndReports, "put up to 4 of the child's missed or least recent sums on each sheet",
     kDrill, kNowhere, "", takePractice},
    {"--report", "", "FILE", PracticeAndReports,
     "write the child's report (the sums known, each sheet's score and time, the summary) to FILE.pdf, .svg or "
     ".png, then end",
     kReport, kReport, "needs a file name", takeReport},
    {"--from-csv", "", "FILE...", PracticeAndReports,
     "with --report: a class's report from the CSV files of --history-csv, a page for each child", kReport, kNowhere,
     "needs one CSV file or more", takeFromCsv},

    {"--print", "", "FILE.pdf", Printing,
     "write the drill's sheets and their answers, then end; .svg or .png write one page a file", kPrint, kPrint,
     "needs a file name", takePrint},
    {"--sheets", "", "N", Printing, "how many sheets, 1 to 1000 (1 without it)", kPrint, kNowhere, "needs a value",
     takeSheets},
    {"--first-sheet", "", "N", Printing,
     "begin at sheet N of the seed, as the drill and --history count them (1 without it)", kPrint, kNowhere,
     "needs a value", takeFirstSheet},
    {"--paper", "", "a4|letter", Printing, "the paper, also of --report (without it the system's, else A4)",
     kPrint | kReport, kNowhere, "needs a value", takePaper},
    {"--large", "", "", Printing, "large print: half a sheet on each page", kPrint, kNowhere, "", takeLarge},
    {"--no-key", "", "", Printing, "leave out the answers", kPrint, kNowhere, "", takeNoKey},

    {"--help", "-h", "", Rest, "show this text", kHelp, kHelp, "", takeHelp},
    {"--version", "", "", Rest, "show the version", kHelp, kHelp, "", takeVersion},
};

// The row of `argument`, and the value written after "=" when there is one.
struct Found {
  const OptionRow* row = nullptr;
  std::optional<std::string_view> afterEquals;
};

Found findOption(std::string_view argument) {
  const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
  const std::string_view name = argument.substr(0, equals);
  for (const OptionRow& row : kOptions) {
    if (row.name != name && (row.alias.empty() || row.alias != name)) continue;
    // Only an option of one value takes it after "=".
    const bool oneValue = !row.argument.empty() && !row.argument.ends_with("...");
    if (equals != std::string_view::npos && !oneValue) return {};
    if (equals == std::string_view::npos) return {&row, std::nullopt};
    return {&row, argument.substr(equals + 1)};
  }
  return {};
}

// Reads the option at `at` with its argument; returns the index of the last
// argument it used.
std::size_t readOption(OptionParse& parse, std::string& error, std::span<const std::string_view> arguments,
                       std::size_t at) {
  const std::string_view argument = arguments[at];
  const Found found = findOption(argument);
  if (found.row == nullptr) {
    error = argument.starts_with("-") ? std::string(argument) + ": unknown option"
                                      : std::string(argument) + ": not an option (the drill takes no other arguments)";
    return at;
  }
  const OptionRow& row = *found.row;
  parse.given.push_back(row.name);
  GivenValue given{.value = {}, .values = {}, .shown = std::string(argument)};
  if (row.argument.ends_with("...")) {
    // Files until the next option.
    std::size_t last = at;
    while (last + 1 < arguments.size() && !arguments[last + 1].starts_with("-"))
      ++last;
    given.values = arguments.subspan(at + 1, last - at);
    error = given.values.empty() ? std::string(row.name) + ": " + std::string(row.missing) : row.take(parse, given);
    return last;
  }
  if (!row.argument.empty() && !found.afterEquals) {
    if (at + 1 == arguments.size()) {
      error = std::string(row.name) + ": " + std::string(row.missing);
      return at;
    }
    given.value = arguments[++at];
    given.shown += " " + std::string(given.value);
  } else if (found.afterEquals) {
    given.value = *found.afterEquals;
  }
  error = row.take(parse, given);
  return at;
}

// ------------------------------------------------------ what goes with what

constexpr std::string_view kOnlyOne = "only one of them";

// Two options that cannot be given together, and why; the first pair of the
// list that is given is the one named.
struct Conflict {
  std::string_view first;
  std::string_view second;
  std::string_view why;
};

constexpr Conflict kDisplayAndHistory[] = {
    {"--terminal", "--window", kOnlyOne},
    {"--no-history", "--history", kOnlyOne},
    {"--no-history", "--history-csv", kOnlyOne},
    {"--no-history", "--import-csv", kOnlyOne},
};

constexpr Conflict kDrillWithACommand[] = {
    {"--report", "--terminal", kOnlyOne},
    {"--report", "--window", kOnlyOne},
    {"--report", "--practice", kOnlyOne},
    {"--practice", "--print", "practice is for the drill"},
    {"--practice", "--history", "practice is for the drill"},
    {"--practice", "--history-csv", "practice is for the drill"},
    {"--practice", "--children", "practice is for the drill"},
    {"--practice", "--import-csv", "practice is for the drill"},
    {"--print", "--window", "printing shows no drill"},
    {"--print", "--terminal", "printing shows no drill"},
};

// The commands that run instead of the drill, in the order a pair of them is
// named.
constexpr std::string_view kCommands[] = {"--report",   "--history",    "--history-csv",
                                          "--children", "--import-csv", "--print"};

std::string conflictIn(const OptionParse& parse, std::span<const Conflict> conflicts) {
  for (const Conflict& c : conflicts) {
    if (wasGiven(parse, c.first) && wasGiven(parse, c.second))
      return std::string(c.first) + " and " + std::string(c.second) + ": " + std::string(c.why);
  }
  return {};
}

std::string displayAndHistoryConflict(const OptionParse& parse) {
  return conflictIn(parse, kDisplayAndHistory);
}

std::string fromCsvWithoutReport(const OptionParse& parse) {
  return wasGiven(parse, "--from-csv") && !wasGiven(parse, "--report") ? "--from-csv: only with --report FILE" : "";
}

std::string twoCommands(const OptionParse& parse) {
  std::vector<std::string_view> commands;
  for (const std::string_view command : kCommands) {
    if (wasGiven(parse, command)) commands.push_back(command);
  }
  if (commands.size() < 2) return {};
  return std::string(commands[0]) + " and " + std::string(commands[1]) + ": " + std::string(kOnlyOne);
}

std::string drillWithACommand(const OptionParse& parse) {
  return conflictIn(parse, kDrillWithACommand);
}

// The first printing option given, other than --print, when --print is not:
// the paper alone goes with --report too.
std::string printingWithoutPrint(const OptionParse& parse) {
  if (wasGiven(parse, "--print")) return {};
  std::vector<std::string_view> shaping;
  for (const OptionRow& row : kOptions) {
    if (row.group == Printing && wasGiven(parse, row.name)) shaping.push_back(row.name);
  }
  if (shaping.empty()) return {};
  if (wasGiven(parse, "--report") && shaping.size() == 1 && shaping[0] == "--paper") return {};
  // Named as the command line gives them, the first first.
  const auto first = std::find_if(parse.given.begin(), parse.given.end(), [&](std::string_view name) {
    return std::find(shaping.begin(), shaping.end(), name) != shaping.end();
  });
  return std::string(*first) + ": only with --print FILE";
}

constexpr std::string (*kChecks[])(const OptionParse&) = {
    displayAndHistoryConflict, fromCsvWithoutReport, twoCommands, drillWithACommand, printingWithoutPrint,
};

// The options once all are read and nothing is wrong with them.
Options settled(OptionParse& parse) {
  Options& options = parse.options;
  if (options.report) {
    // With --from-csv, a --child given picks that child out of the files.
    if (options.report->fromCsv && wasGiven(parse, "--child")) options.report->onlyChild = options.drill.child;
    if (parse.printing) options.report->paper = parse.printing->paper;
  }
  if (wasGiven(parse, "--print")) options.print = parse.printing;
  if (wasGiven(parse, "--terminal")) options.display = Display::Terminal;
  if (wasGiven(parse, "--window")) options.display = Display::Window;
  return options;
}

}  // namespace

std::span<const OptionRow> optionTable() {
  return kOptions;
}

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  OptionParse parse;
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size() && line.error.empty(); ++i)
    i = readOption(parse, line.error, arguments, i);
  for (const auto check : kChecks) {
    if (line.error.empty()) line.error = check(parse);
  }
  line.options = line.error.empty() ? settled(parse) : parse.options;
  return line;
}

}  // namespace tallywick
