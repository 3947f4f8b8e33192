#include "program/command_line.hpp"

#include "history/child_name.hpp"

namespace tallywick {

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  Options& options = line.options;
  bool terminal = false;
  bool window = false;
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
  if (terminal) options.display = Display::Terminal;
  if (window) options.display = Display::Window;
  return line;
}

}  // namespace tallywick
