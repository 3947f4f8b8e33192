#include "program/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>

#include "clock/records.hpp"
#include "history/child_name.hpp"
#include "paper/render.hpp"
#include "paper/worksheet_layout.hpp"

namespace tallywick {

// ---------------------------------------------------------------- printing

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

std::optional<int> sheetCountFromText(std::string_view text) {
  int count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || text.front() == '-')
    return std::nullopt;
  return count;
}

}  // namespace

std::optional<float> largestSumFromText(std::string_view text) {
  if (!isWholeNumber(text)) return std::nullopt;
  return maxSumFromTyped(textValue(text));
}

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  Options& options = line.options;
  bool terminal = false;
  bool window = false;
  bool print = false;
  std::optional<PrintOptions> printing;  // what the printing options set
  std::string printOnly;                 // the first of them, if --print is missing
  for (std::size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
    const std::string_view arg = arguments[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--terminal") {
      terminal = true;
    } else if (arg == "--window") {
      window = true;
    } else if (arg == "--seed" || arg.starts_with("--seed=")) {
      std::string_view value;
      std::string shown;
      if (arg == "--seed") {
        if (i + 1 == arguments.size()) {
          line.error = "--seed: needs a number";
          break;
        }
        value = arguments[++i];
        shown = "--seed " + std::string(value);
      } else {
        value = arg.substr(7);
        shown = std::string(arg);
      }
      options.drill.seed = seedFromText(value);
      if (!options.drill.seed) line.error = shown + ": not a number";
    } else if (arg == "--child" || arg.starts_with("--child=")) {
      // The history's options. A name is only ever data: checked here, then
      // bound as a value wherever it is kept.
      if (arg == "--child" && i + 1 == arguments.size()) {
        line.error = "--child: needs a name";
        break;
      }
      const std::string_view name = arg == "--child" ? arguments[++i] : arg.substr(8);
      if (const std::string problem = childNameProblem(name); !problem.empty()) line.error = "--child: " + problem;
      options.drill.child = std::string(name);
    } else if (arg == "--no-history") {
      options.noHistory = true;
    } else if (arg == "--history" || arg == "--history-csv") {
      const HistoryCommand command = arg == "--history" ? HistoryCommand::Table : HistoryCommand::Csv;
      if (options.history != HistoryCommand::None && options.history != command)
        line.error = "--history and --history-csv: only one of them";
      options.history = command;
    } else if (arg == "--print" || arg.starts_with("--print=") || arg == "--sheets" || arg.starts_with("--sheets=") ||
               arg == "--largest-sum" || arg.starts_with("--largest-sum=") || arg == "--paper" ||
               arg.starts_with("--paper=")) {
      // --NAME VALUE or --NAME=VALUE; `shown` is how the fault names it.
      const std::size_t equals = arg.find('=');
      const std::string name(arg.substr(0, equals));
      std::string_view value;
      std::string shown;
      if (equals == std::string_view::npos) {
        if (i + 1 == arguments.size()) {
          line.error = name + (name == "--print" ? ": needs a file name" : ": needs a value");
          break;
        }
        value = arguments[++i];
        shown = name + " " + std::string(value);
      } else {
        value = arg.substr(equals + 1);
        shown = std::string(arg);
      }
      if (name == "--largest-sum") {
        options.drill.largestSum = largestSumFromText(value);
        if (!options.drill.largestSum) line.error = shown + ": not a number";
        continue;
      }
      if (!printing) printing.emplace();
      if (name == "--print") {
        if (value.empty()) {
          line.error = name + ": needs a file name";
        } else if (!paper::formatFromPath(value)) {
          line.error = shown + ": the file's name must end in .pdf, .svg or .png";
        }
        printing->file = std::string(value);
        print = true;
      } else if (name == "--sheets") {
        const std::optional<int> count = sheetCountFromText(value);
        if (!count) {
          line.error = shown + ": not a whole number";
        } else if (*count < 1 || *count > paper::kMostSheets) {
          line.error = shown + ": from 1 to " + std::to_string(paper::kMostSheets) + " sheets";
        } else {
          printing->sheets = *count;
        }
      } else {
        printing->paper = paper::paperSizeNamed(value);
        if (!printing->paper) line.error = shown + ": a4 or letter";
      }
      if (printOnly.empty() && name != "--print") printOnly = name;
    } else if (arg == "--large" || arg == "--no-key") {
      if (!printing) printing.emplace();
      if (arg == "--large") printing->large = true;
      if (arg == "--no-key") printing->answerKey = false;
      if (printOnly.empty()) printOnly = std::string(arg);
    } else if (arg == "--practice" || arg == "--report" || arg.starts_with("--report=") || arg == "--from-csv") {
      // The mastery's options: the practice of missed facts, and the report
      // written from the history or from the CSV files of a class.
      if (arg == "--practice") {
        options.practice = true;
        continue;
      }
      if (!options.report) options.report.emplace();
      if (arg == "--from-csv") {
        options.report->fromCsv = true;
        while (i + 1 < arguments.size() && !arguments[i + 1].starts_with("-"))
          options.report->csvFiles.emplace_back(arguments[++i]);
        if (options.report->csvFiles.empty()) line.error = "--from-csv: needs one CSV file or more";
        continue;
      }
      if (arg == "--report" && i + 1 == arguments.size()) {
        line.error = "--report: needs a file name";
        break;
      }
      const std::string_view file = arg == "--report" ? arguments[++i] : arg.substr(9);
      const std::string shown = arg == "--report" ? "--report " + std::string(file) : std::string(arg);
      if (file.empty()) {
        line.error = "--report: needs a file name";
      } else if (!paper::formatFromPath(file)) {
        line.error = shown + ": the file's name must end in .pdf, .svg or .png";
      }
      options.report->file = std::string(file);
    } else if (arg.starts_with("-")) {
      line.error = std::string(arg) + ": unknown option";
    } else {
      line.error = std::string(arg) + ": not an option (the drill takes no other arguments)";
    }
  }
  if (line.error.empty() && terminal && window) line.error = "--terminal and --window: only one of them";
  if (line.error.empty() && options.noHistory && options.history != HistoryCommand::None)
    line.error = "--no-history and " +
                 std::string(options.history == HistoryCommand::Table ? "--history" : "--history-csv") +
                 ": only one of them";
  if (line.error.empty() && options.report) {
    // With --from-csv, a --child given picks that child out of the files.
    const bool childNamed = std::any_of(arguments.begin(), arguments.end(),
                                        [](std::string_view a) { return a == "--child" || a.starts_with("--child="); });
    if (options.report->fromCsv && childNamed) options.report->onlyChild = options.drill.child;
    // --report draws no drill and prints no sheets; of the printing options
    // it takes the paper alone.
    if (options.report->file.empty()) {
      line.error = "--from-csv: only with --report FILE";
    } else if (print || options.history != HistoryCommand::None || terminal || window || options.practice) {
      line.error = std::string("--report and ") +
                   (print                                      ? "--print"
                    : options.history == HistoryCommand::Table ? "--history"
                    : options.history == HistoryCommand::Csv   ? "--history-csv"
                    : terminal                                 ? "--terminal"
                    : window                                   ? "--window"
                                                               : "--practice") +
                   ": only one of them";
    } else if (printing) {
      PrintOptions paperAlone;
      paperAlone.paper = printing->paper;
      const bool onlyPaper = printing->sheets == paperAlone.sheets && printing->large == paperAlone.large &&
                             printing->answerKey == paperAlone.answerKey;
      if (onlyPaper) {
        options.report->paper = printing->paper;
        printing.reset();
        printOnly.clear();
      }
    }
  }
  if (line.error.empty() && options.practice && (options.history != HistoryCommand::None || print))
    line.error = std::string("--practice and ") + (print ? "--print" : "--history") + ": practice is for the drill";
  if (line.error.empty() && print && (terminal || window))
    line.error = std::string("--print and ") + (window ? "--window" : "--terminal") + ": printing shows no drill";
  if (line.error.empty() && !print && !printOnly.empty()) line.error = printOnly + ": only with --print FILE";
  // Also when something is wrong with them, so the printing usage is shown.
  options.print = printing;
  if (terminal) options.display = Display::Terminal;
  if (window) options.display = Display::Window;
  return line;
}

}  // namespace tallywick
