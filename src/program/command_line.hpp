// The command line: which display, which seed, or a request for the help or
// the version. Parsing is pure, so every case is a row of a table.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "drill/controller.hpp"

namespace tallywick {

inline constexpr std::string_view kUsage = "usage: tallywick [--terminal | --window] [--seed N] [--help] [--version]";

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
};

struct CommandLine {
  Options options;
  // What is wrong with the command line, for the line before the usage; empty
  // when nothing is.
  std::string error;
};

// The arguments after the program's name.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

}  // namespace tallywick
