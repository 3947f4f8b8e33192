// The command line: which display, which seed, or a request for the help or
// the version. Parsing is pure, so every case is a row of a table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "drill/controller.hpp"
#include "program/print_command.hpp"
#include "program/report_command.hpp"

namespace tallywick {

inline constexpr std::string_view kUsage = "usage: tallywick [--terminal | --window] [--seed N] [--help] [--version]";

// After the usage line when a printing option is wrong.
inline constexpr std::string_view kPrintUsage =
    "       tallywick --print FILE.pdf [--sheets N] [--seed N] [--largest-sum M] [--paper a4|letter] [--large] "
    "[--no-key]";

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

// A largest sum as "/" takes it (the same forms, range and rounding), when
// the whole text is one number in those forms; nothing otherwise.
std::optional<float> largestSumFromText(std::string_view text);

// The arguments after the program's name.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

}  // namespace tallywick
