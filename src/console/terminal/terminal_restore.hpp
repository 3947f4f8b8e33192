// Giving the terminal back, from anywhere: the normal end, a destructor on an
// error path, and signal handlers for SIGTERM, SIGHUP, SIGINT and crashes.
// Everything the restore writes is prepared in advance, so that the restore
// itself only calls write, dup2, lseek, read and tcsetattr: it is safe inside
// a signal handler.
#pragma once

#include <termios.h>

#include <array>
#include <atomic>
#include <string>

namespace tallywick {

struct TerminalRestore {
  int outputFd = 1;
  int inputFd = 0;
  termios savedModes{};
  std::string leave;  // plain look, cursor shown, normal screen page
  // The last screen as lines for the normal screen (or, where the terminal
  // has one page only, a move below it). Two copies: the front end rewrites
  // one while a handler may read the other.
  std::array<std::string, 2> lastScreen;
  std::atomic<int> currentScreen{0};
  // Diagnostics written to stderr while the screen is ours are caught here
  // and shown once it is given back; -1 when stderr is not the terminal.
  int caughtDiagnostics = -1;
  int originalStderr = -1;
  std::atomic<bool> restored{false};
};

// The set of signals the front end cares about, reported as flags.
struct TerminalSignals {
  bool resized = false;
  bool stopRequested = false;
  bool continued = false;
};

// Gives the terminal back once; later calls do nothing.
void restoreTerminal(TerminalRestore& restore);

// Handlers: SIGWINCH, SIGTSTP and SIGCONT set flags and write a byte to
// `wakeFd`; ending and crashing signals restore the terminal and then take
// their default action.
void installTerminalSignals(TerminalRestore& restore, int wakeFd);
void removeTerminalSignals();
TerminalSignals takeTerminalSignals();
// Stops the process group as the terminal's own Ctrl+Z would; returns once
// the job is continued.
void stopAsJobControlWould();

}  // namespace tallywick
