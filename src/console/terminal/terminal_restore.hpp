// Giving the terminal back, from anywhere: the normal end, a destructor on an
// error path, and the handler of every signal that would end the process.
// Everything the restore writes is prepared in advance, so that the restore
// itself only calls write, poll, fcntl, dup2, lseek, read, clock_gettime,
// nanosleep, tcgetpgrp, getpgrp and tcsetattr: it is safe inside a signal
// handler. It writes and sets modes only while the terminal is this job's.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "console/ports.hpp"

namespace tallywick {

// A restore whose writes find the terminal never read gives up on them after
// this long and still puts the modes back: a terminal nobody reads must not
// keep a dying program alive.
inline constexpr std::chrono::milliseconds kRestoreWriteLimit{1000};

// The last screen as lines for the normal screen, kept row by row so that a
// key's echo renders its own row again and not all 25. Each row has two
// copies: the front end writes the spare one while a handler may be reading
// the other, then makes the spare current.
struct LastScreenLines {
  std::string start;  // brings the pen to the state every row starts from
  std::array<std::array<std::string, 2>, kScreenRows> rows;
  std::array<std::atomic<std::uint8_t>, kScreenRows> current{};
  std::atomic<int> rowCount{0};  // rows to write: blank rows at the bottom are left out

  void setRow(int row, std::string text);  // row from 1
};

struct TerminalRestore {
  int outputFd = 1;
  int inputFd = 0;
  termios savedModes{};
  std::string leave;  // plain look, cursor shown, normal screen page
  // Puts the title back as it was before the program set one; written only
  // once the program has changed it.
  std::string titleBack;
  std::atomic<bool> titleChanged{false};
  // Set while the front end writes: a handler that cuts a write short may
  // leave half a character or sequence behind, which `afterCut` ends on the
  // full-screen page before anything else is written.
  std::atomic<bool> outputInFlight{false};
  std::string afterCut;
  // Where the terminal has a separate full-screen page, the last screen is
  // written again on the normal one; where it has one page only, `below`
  // moves under the screen that stays.
  LastScreenLines lastScreen;
  std::string below;
  // Diagnostics written to stderr while the screen is ours are caught here
  // and shown once it is given back; -1 when stderr is not the terminal.
  int caughtDiagnostics = -1;
  int originalStderr = -1;
  std::atomic<int> progress{0};  // not started, running, done
  // What each handled signal did before, put back when the handlers go.
  std::vector<std::pair<int, struct sigaction>> savedActions;
};

// The set of signals the front end cares about, reported as flags.
struct TerminalSignals {
  bool resized = false;
  bool stopRequested = false;
  bool continued = false;
};

// Gives the terminal back once. A call while another thread's restore runs
// waits for it to finish; a call after it does nothing.
void restoreTerminal(TerminalRestore& restore);
// The normal end's restore: with every ending and crash signal held off
// until the handlers are gone, so that none can cut the restore short.
void restoreTerminalAndRemoveSignals(TerminalRestore& restore);

// Handlers: SIGWINCH, SIGTSTP and SIGCONT set flags and write a byte to
// `wakeFd`; every signal whose default is to end the process (and that was
// not ignored when the program started) restores the terminal and then takes
// its default action.
void installTerminalSignals(TerminalRestore& restore, int wakeFd);
void removeTerminalSignals(TerminalRestore& restore);
TerminalSignals takeTerminalSignals();
// Stops the process group as the terminal's own Ctrl+Z would; returns once
// the job is continued.
void stopAsJobControlWould();
// True when the program was started with stops ignored (a launcher without
// job control): there the terminal's Ctrl+Z would not stop it either, and
// nobody would continue it.
bool stopsIgnored();

}  // namespace tallywick
