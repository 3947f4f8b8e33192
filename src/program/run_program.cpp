#include "program/run_program.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/display_environment.hpp"
#include "console/sdl/sdl_module.hpp"
#include "console/sound/sound_output.hpp"
#include "console/system_clock.hpp"
#include "console/terminal/terminal_front_end.hpp"
#include "console/window/window_front_end.hpp"
#include "history/history_path.hpp"
#include "history/sqlite_answer_log.hpp"
#include "program/command_line.hpp"
#include "program/history_commands.hpp"
#include "program/practice_start.hpp"
#include "program/print_command.hpp"
#include "program/report_command.hpp"
#include "program/run_to_end.hpp"

namespace tallywick {

namespace {

constexpr std::string_view kHelp =
    "Tallywick: sheets of twelve addition problems for a young child.\n"
    "\n"
    "  --terminal   run in this terminal (the default when there is one)\n"
    "  --window     run in a window of its own (the default without a terminal)\n"
    "  --seed N     make the sheets from N instead of the time of day, so they can be repeated\n"
    "  --child NAME whose history the answers are kept in (up to 40 characters;\n"
    "               \"child\" without it)\n"
    "  --no-history keep nothing of this run\n"
    "  --history    print the child's kept sheets and a summary instead of the drill\n"
    "  --history-csv print every answer kept of the child as CSV instead of the drill\n"
    "               The history is kept in $XDG_STATE_HOME/tallywick/history.sqlite3\n"
    "               (~/.local/state/tallywick/history.sqlite3 without it); removing\n"
    "               that file deletes it.\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "  --largest-sum M    start with M as the largest sum, as if typed after / (10 without it)\n"
    "\n"
    "Worksheets on paper: tallywick --print FILE.pdf [options], then it ends.\n"
    "  --print FILE.pdf   write the drill's sheets (those of --seed N, or of the time of day)\n"
    "                     with their answers; .svg or .png write one page a file\n"
    "  --sheets N         how many sheets, 1 to 1000 (1 without it)\n"
    "  --largest-sum M    the largest sum of their problems (10 without it)\n"
    "  --paper a4|letter  the paper (without it the system's, else A4)\n"
    "  --large            large print: half a sheet on each page\n"
    "  --no-key           leave out the answers\n"
    "\n"
    "  --practice        up to 4 of the child's missed or least recent sums a sheet\n"
    "  --report FILE.pdf write the child's report (which sums are known, each\n"
    "                    sheet's score and time, the summary) and end; .svg or\n"
    "                    .png by the name; --child and --paper as above\n"
    "  --from-csv A.csv ...  with --report: a class's report from the CSV files\n"
    "                    of --history-csv, one page per child\n"
    "\n"
    "Keys: the digits, Backspace and Enter answer a problem. F1 stops the clock.\n"
    "At the end of a sheet: Space starts a new sheet, / sets the largest sum, Esc ends.\n"
    "Ctrl+C (Ctrl+Break) ends the drill: at once while a problem waits or a sum is typed,\n"
    "with the next key on the title screen and at the end of a sheet.\n";

void sayOnStandardError(std::string_view line) {
  std::fprintf(stderr, "tallywick: %.*s\n", static_cast<int>(line.size()), line.data());
}

// The help and the version succeed only if they were written out: a full disk
// or a closed pipe is a failure the caller must see.
int writeOut(const std::string& text) {
  // A pipe that lost its reader is then a failed write, not a kill.
  std::signal(SIGPIPE, SIG_IGN);
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return kExitNormal;
  const int error = errno;
  sayOnStandardError(std::string("cannot write to standard output: ") + std::strerror(error));
  return kExitOutputFailed;
}

// Why the terminal cannot be used, or nothing when it can.
std::string whyNotATerminal() {
  const bool input = ::isatty(STDIN_FILENO) == 1;
  const bool output = ::isatty(STDOUT_FILENO) == 1;
  if (input && output) return {};
  if (!input && !output) return "standard input and standard output are not a terminal";
  return input ? "standard output is not a terminal" : "standard input is not a terminal";
}

// The deepest the drill's own start goes (the terminal's description read
// by libtinfo) takes some 100 KB of stack; below twice that a run may die
// of a stack overflow before it has shown anything.
constexpr rlim_t kLeastStackBytes = 256 * 1024;

// Why the stack the program is given is too small to run on; nothing when it
// is large enough. Looked at before anything touches the terminal.
std::string whyTheStackIsTooSmall() {
  rlimit stack{};
  if (::getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur >= kLeastStackBytes)
    return {};
  return "the stack limit of " + std::to_string(stack.rlim_cur / 1024) + " KB is too small to run on (it needs " +
         std::to_string(kLeastStackBytes / 1024) + " KB; see ulimit -s)";
}

// `display` becomes the one chosen, for the sound to play beside.
std::unique_ptr<FrontEnd> openFrontEnd(Display& display) {
  if (display == Display::Choose) {
    if (standardStreamsAreTerminals()) {
      display = Display::Terminal;
    } else if (displayAvailable()) {
      display = Display::Window;
    } else {
      throw std::runtime_error(whyNotATerminal() + ", and there is no display for a window (see --help)");
    }
  }
  if (display == Display::Window) {
    // Without one SDL may settle on a display nobody sees, and the drill would
    // wait for ever on a title that is not shown.
    if (!displayAvailable())
      throw std::runtime_error("no display for the window (DISPLAY or WAYLAND_DISPLAY is not set)");
    return openWindowFrontEnd();
  }
  if (!standardStreamsAreTerminals()) throw std::runtime_error(whyNotATerminal() + " (try --window)");
  return openTerminalFrontEnd();
}

int runDrillOn(Display display, DrillOptions options, bool keepHistory, bool practice, const DrillRun& drill) {
  if (const std::string why = whyTheStackIsTooSmall(); !why.empty()) {
    sayOnStandardError("cannot start: " + why);
    return kExitCannotStart;
  }
  // The history's log, if any: nothing is opened before the first judged
  // answer, so the start costs nothing more.
  std::unique_ptr<SqliteAnswerLog> history;
  std::string historyFile;
  if (keepHistory) {
    const HistoryPath where = historyPathOfEnvironment();
    history = std::make_unique<SqliteAnswerLog>(where.file, where.reason);
    options.log = history.get();
    historyFile = where.file;
  }
  // --practice reads the child's history here, before the title: only then.
  const PracticeStart practiceStart = practice ? startPractice(options, keepHistory, historyFile) : PracticeStart{};
  std::unique_ptr<FrontEnd> frontEnd;
  try {
    frontEnd = openFrontEnd(display);
  } catch (const std::exception& e) {
    const std::string lacked = whyResourcesLacked(e);
    sayOnStandardError(lacked.empty() ? std::string(e.what()) : "cannot start: " + lacked);
    return kExitCannotStart;
  }
  // Whatever ends the drill, the display is given back before anything is
  // written: the terminal must be readable, and a window takes its screen
  // away with it.
  SystemClock clock;
  const DrillOutcome outcome = runToEnd([&] {
    const std::unique_ptr<SoundOutput> sound =
        openSoundOutput(clock, display == Display::Window ? SoundBeside::Window : SoundBeside::Terminal);
    Console console(*frontEnd, clock, *sound);
    drill(console, options);
  });
  frontEnd.reset();
  if (!outcome.message.empty()) sayOnStandardError(outcome.message);
  // The drill went on without sound; the grown-up learns why once the screen
  // is given back.
  if (const std::string problem = soundModuleProblem(); !problem.empty())
    sayOnStandardError("the sound module could not be loaded, so the drill was silent: " + problem);
  // The history's trouble is said once the terminal is back, and never
  // changes the drill's status.
  if (history) {
    history->finish();
    if (const std::string note = history->endNote(); !note.empty()) sayOnStandardError(note);
  }
  if (!practiceStart.endNote.empty()) sayOnStandardError(practiceStart.endNote);
  return outcome.exitStatus;
}

}  // namespace

int runProgram(int argc, char** argv, const DrillRun& drill) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine line = parseCommandLine(arguments);
  if (!line.error.empty()) {
    sayOnStandardError(line.error);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
    if (line.options.print) std::fprintf(stderr, "%.*s\n", static_cast<int>(kPrintUsage.size()), kPrintUsage.data());
    return kExitCannotStart;
  }
  if (line.options.help) return writeOut(std::string(kUsage) + "\n\n" + std::string(kHelp));
  if (line.options.version) return writeOut("tallywick " TALLYWICK_VERSION "\n");
  if (line.options.history != HistoryCommand::None) {
    // Written as it is read; to a terminal, nothing read from a file may act
    // as a control character.
    std::signal(SIGPIPE, SIG_IGN);
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    const HistoryOutput out =
        writeHistoryCommand(line.options.history, line.options.drill.child, historyPathOfEnvironment(),
                            std::time(nullptr), [terminal](std::string_view piece) {
                              const std::string shown = terminal ? visibleOnATerminal(piece) : std::string(piece);
                              std::fwrite(shown.data(), 1, shown.size(), stdout);
                            });
    if (!out.message.empty()) sayOnStandardError(out.message);
    if (out.status != kExitNormal) return out.status;
    return writeOut({});
  }
  if (line.options.print) return runPrintCommand(*line.options.print, line.options.drill);
  if (line.options.report)
    return runReportCommand(*line.options.report, line.options.drill.child, historyPathOfEnvironment(),
                            std::time(nullptr));
  return runDrillOn(line.options.display, line.options.drill, !line.options.noHistory, line.options.practice, drill);
}

}  // namespace tallywick
