// The command line: every option in one table (its name, its argument, its
// group, its one line of help and what it sets), read by one routine. The
// usage and --help are made from the same table, and the manual page is
// checked against it, so that none of them can leave an option out.
// Parsing is pure, so every case is a row of a test's table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drill/controller.hpp"
#include "program/print_command.hpp"
#include "program/report_command.hpp"

namespace tallywick {

enum class Display { Choose, Terminal, Window };

// The commands that read the history instead of running the drill.
enum class HistoryCommand { None, Table, Csv };

struct Options {
  Display display = Display::Choose;
  DrillOptions drill;
  bool help = false;
  bool version = false;
  // The history: kept unless --no-history; read by --history and
  // --history-csv (the child is drill.child).
  bool noHistory = false;
  HistoryCommand history = HistoryCommand::None;
  // --children: the names kept, instead of the drill.
  bool children = false;
  // --import-csv FILE...: exports merged into this history, instead of the
  // drill; empty when not asked for.
  std::vector<std::string> importCsv;
  // --print FILE and the options that shape the pages: written, not drilled.
  std::optional<PrintOptions> print;
  // --practice: the child's missed and oldest facts on each sheet.
  bool practice = false;
  // --report FILE [--from-csv A.csv ...]: the child's or the class's report.
  std::optional<ReportOptions> report;
};

struct CommandLine {
  Options options;
  // What is wrong with the command line, for the line before the usage; empty
  // when nothing is.
  std::string error;
};

// The groups, in the order --help and the manual page show them.
enum class OptionGroup { Drill, History, PracticeAndReports, Printing, Rest };

// The usage's lines, each one way of starting the program: the drill, a
// reading of a child's history, the list of the children, an import, a
// report, printing, the help.
enum class UsageForm : unsigned {
  None = 0,
  Drill = 1U << 0U,
  Reading = 1U << 1U,
  Children = 1U << 2U,
  Import = 1U << 3U,
  Report = 1U << 4U,
  Print = 1U << 5U,
  Help = 1U << 6U,
};

constexpr UsageForm operator|(UsageForm a, UsageForm b) {
  return static_cast<UsageForm>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasForm(UsageForm set, UsageForm form) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(form)) != 0;
}

struct OptionParse;  // the parse under way, as a row's `take` fills it in

// What an option was given: its value, or its values for an argument of
// several files, and how the command line wrote it, for the fault's line.
struct GivenValue {
  std::string_view value;
  std::span<const std::string_view> values;
  std::string shown;
};

struct OptionRow {
  std::string_view name;      // "--seed"
  std::string_view alias;     // "-h", or empty
  std::string_view argument;  // "N" as the help shows it; "FILE..." takes one or more; empty takes none
  OptionGroup group;
  std::string_view help;     // one line of --help
  UsageForm forms;           // the usage's lines it is written in
  UsageForm leads;           // the lines it begins (the others it is written in brackets)
  std::string_view missing;  // said when its argument is missing ("needs a number")
  // Fills in what the option asks for; returns what is wrong with its value,
  // or an empty text.
  std::string (*take)(OptionParse& parse, const GivenValue& given);
};

// Every option, group by group.
std::span<const OptionRow> optionTable();

// The title of a group, as --help heads it and the manual page's OPTIONS
// name its subsection.
std::string_view optionGroupTitle(OptionGroup group);

// The usage: one line for each way of starting the program, wrapped to 79
// columns; shown after a wrong option and at the head of --help.
std::string usageText();

// --help: the usage, then every option by its group, then the keys.
std::string helpText();

// A largest sum as "/" takes it (the same forms, range and rounding), when
// the whole text is one number in those forms; nothing otherwise.
std::optional<float> largestSumFromText(std::string_view text);

// The arguments after the program's name.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

}  // namespace tallywick
