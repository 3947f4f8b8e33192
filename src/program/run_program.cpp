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
#include "program/import_command.hpp"
#include "program/practice_start.hpp"
#include "program/print_command.hpp"
#include "program/report_command.hpp"
#include "program/run_to_end.hpp"

namespace tallywick {

namespace {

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

// What a command of the history has to say, on standard error and standard
// output; its status, unless the output could not be written. What it read
// from a file may hold control characters: a terminal is shown them as
// escapes, a pipe gets them as they are.
int writeHistoryOutput(const HistoryOutput& out) {
  if (!out.message.empty()) sayOnStandardError(out.message);
  if (out.status != kExitNormal) return out.status;
  return writeOut(::isatty(STDOUT_FILENO) == 1 ? visibleOnATerminal(out.text) : out.text);
}

// --history and --history-csv, written as they are read; to a terminal,
// nothing read from a file may act as a control character.
int runHistoryCommand(HistoryCommand command, const std::string& child) {
  std::signal(SIGPIPE, SIG_IGN);
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  const HistoryOutput out = writeHistoryCommand(
      command, child, historyPathOfEnvironment(), std::time(nullptr), [terminal](std::string_view piece) {
        const std::string shown = terminal ? visibleOnATerminal(piece) : std::string(piece);
        std::fwrite(shown.data(), 1, shown.size(), stdout);
      });
  if (!out.message.empty()) sayOnStandardError(out.message);
  if (out.status != kExitNormal) return out.status;
  return writeOut({});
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
    const std::string usage = usageText();
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return kExitCannotStart;
  }
  if (line.options.help) return writeOut(helpText());
  if (line.options.version) return writeOut("tallywick " TALLYWICK_VERSION "\n");
  if (line.options.history != HistoryCommand::None)
    return runHistoryCommand(line.options.history, line.options.drill.child);
  if (line.options.children) return writeHistoryOutput(childrenCommandOutput(historyPathOfEnvironment()));
  if (!line.options.importCsv.empty())
    return writeHistoryOutput(importCsvCommand(line.options.importCsv, historyPathOfEnvironment()));
  if (line.options.print) return runPrintCommand(*line.options.print, line.options.drill);
  if (line.options.report)
    return runReportCommand(*line.options.report, line.options.drill.child, historyPathOfEnvironment(),
                            std::time(nullptr));
  return runDrillOn(line.options.display, line.options.drill, !line.options.noHistory, line.options.practice, drill);
}

}  // namespace tallywick
