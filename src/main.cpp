// tallywick: an addition drill for a young child, on a PC-style text screen
// in the terminal or in a window of its own.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/sound/sound_output.hpp"
#include "console/system_clock.hpp"
#include "console/terminal/terminal_front_end.hpp"
#include "console/window/window_front_end.hpp"
#include "drill/controller.hpp"

namespace {

using namespace tallywick;

constexpr std::string_view kUsage = "usage: tallywick [--terminal | --window] [--seed N] [--help] [--version]";

constexpr std::string_view kHelp =
    "Tallywick: sheets of twelve addition problems for a young child.\n"
    "\n"
    "  --terminal   run in this terminal (the default when there is one)\n"
    "  --window     run in a window of its own (the default without a terminal)\n"
    "  --seed N     make the sheets from N instead of the time of day, so they can be repeated\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "Keys: the digits, Backspace and Enter answer a problem. F1 stops the clock.\n"
    "At the end of a sheet: Space starts a new sheet, / sets the largest sum, Esc ends.\n"
    "Ctrl+C (Ctrl+Break) ends the drill: at once while a problem waits or a sum is typed,\n"
    "with the next key on the title screen and at the end of a sheet.\n";

enum class Display { Choose, Terminal, Window };

struct Options {
  Display display = Display::Choose;
  DrillOptions drill;
  bool help = false;
  bool version = false;
};

std::optional<double> parseNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--terminal") {
      options.display = Display::Terminal;
    } else if (arg == "--window") {
      options.display = Display::Window;
    } else if (arg == "--seed" && i + 1 < argc) {
      options.drill.seed = parseNumber(argv[++i]);
      if (!options.drill.seed) return std::nullopt;
    } else if (arg.starts_with("--seed=")) {
      options.drill.seed = parseNumber(arg.substr(7));
      if (!options.drill.seed) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

std::unique_ptr<FrontEnd> openFrontEnd(Display display) {
  if (display == Display::Choose) {
    if (standardStreamsAreTerminals()) {
      display = Display::Terminal;
    } else if (displayAvailable()) {
      display = Display::Window;
    } else {
      throw std::runtime_error("needs a terminal, or a display for its window (see --help)");
    }
  }
  if (display == Display::Window) {
    // Without one SDL may settle on a display nobody sees, and the drill would
    // wait for ever on a title that is not shown.
    if (!displayAvailable())
      throw std::runtime_error("no display for the window (DISPLAY or WAYLAND_DISPLAY is not set)");
    return openWindowFrontEnd();
  }
  if (!standardStreamsAreTerminals()) throw std::runtime_error("standard input and output must be a terminal");
  return openTerminalFrontEnd();
}

int runProgram(const Options& options) {
  std::unique_ptr<FrontEnd> frontEnd;
  try {
    frontEnd = openFrontEnd(options.display);
  } catch (const std::exception& e) {
    std::cerr << "tallywick: " << e.what() << '\n';
    return kExitCannotStart;
  }
  SystemClock clock;
  try {
    const std::unique_ptr<SoundOutput> sound = openSoundOutput(clock);
    Console console(*frontEnd, clock, *sound);
    runDrill(console, options.drill);
  } catch (const ProgramEnd& end) {
    return end.exitStatus;
  } catch (const std::exception& e) {
    frontEnd.reset();  // the terminal first, so the message is readable
    std::cerr << "tallywick: " << e.what() << '\n';
    return EXIT_FAILURE;
  }
  return EXIT_FAILURE;  // the drill only ends by ProgramEnd
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::cerr << kUsage << '\n';
    return kExitCannotStart;
  }
  if (options->help) {
    std::cout << kUsage << "\n\n" << kHelp;
    return EXIT_SUCCESS;
  }
  if (options->version) {
    std::cout << "tallywick " << TALLYWICK_VERSION << '\n';
    return EXIT_SUCCESS;
  }
  return runProgram(*options);
}
