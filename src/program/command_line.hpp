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

struct Options {
  Display display = Display::Choose;
  DrillOptions drill;
  bool help = false;
  bool version = false;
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
