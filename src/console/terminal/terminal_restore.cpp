#include "console/terminal/terminal_restore.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "console/crash_signals.hpp"

namespace tallywick {

namespace {

// The only state at namespace scope: what signal handlers set or need, since
// a handler can reach nothing else.
volatile sig_atomic_t resizedFlag = 0;
volatile sig_atomic_t stopFlag = 0;
volatile sig_atomic_t continuedFlag = 0;
volatile sig_atomic_t wakeDescriptor = -1;
std::atomic<TerminalRestore*> activeRestore{nullptr};

enum Progress : int { kNotStarted = 0, kRunning = 1, kDone = 2 };

// Every signal whose default action ends the process, but for the crash
// signals below and those the front end uses itself. SIGPIPE belongs here:
// the terminal's reader going away must not leave it raw.
constexpr int kEndingSignals[] = {
    SIGTERM,   SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGIO
    SIGIO,  // also SIGPOLL
#endif
};
constexpr int kNoticedSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// The realtime signals end the process too unless someone handles them; the
// C library keeps the first few for itself, which SIGRTMIN already leaves out.
std::vector<int> realtimeSignals() {
  std::vector<int> signals;
#ifdef SIGRTMIN
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
    signals.push_back(signalNumber);
#endif
  return signals;
}

// Every signal whose handler restores the terminal: ending and crashing.
std::vector<int> restoringSignals() {
  std::vector<int> signals(std::begin(kEndingSignals), std::end(kEndingSignals));
  signals.insert(signals.end(), std::begin(kCrashSignals), std::end(kCrashSignals));
  const std::vector<int> realtime = realtimeSignals();
  signals.insert(signals.end(), realtime.begin(), realtime.end());
  return signals;
}

sigset_t restoringSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signalNumber : restoringSignals())
    sigaddset(&set, signalNumber);
  return set;
}

timespec monotonicNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

std::int64_t millisecondsSince(const timespec& start) {
  const timespec now = monotonicNow();
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Writes on a non-blocking descriptor until done or until the limit, counted
// from `start`, has passed. False when it gave up.
bool writeWithin(int fd, const char* data, std::size_t size, const timespec& start) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      const std::int64_t left = kRestoreWriteLimit.count() - millisecondsSince(start);
      if (left <= 0) return false;
      pollfd output{fd, POLLOUT, 0};
      ::poll(&output, 1, static_cast<int>(left));
      continue;
    }
    return false;
  }
  return true;
}

bool writeWithin(int fd, const std::string& text, const timespec& start) {
  return writeWithin(fd, text.data(), text.size(), start);
}

// Writing goes on without blocking for the time of the restore, so that a
// terminal whose reader has stopped cannot hold it.
class NonBlockingWrites {
 public:
  explicit NonBlockingWrites(int fd) : fd_(fd), flags_(::fcntl(fd, F_GETFL)) {
    if (flags_ >= 0 && (flags_ & O_NONBLOCK) == 0) ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  }
  ~NonBlockingWrites() {
    if (flags_ >= 0 && (flags_ & O_NONBLOCK) == 0) ::fcntl(fd_, F_SETFL, flags_);
  }
  NonBlockingWrites(const NonBlockingWrites&) = delete;
  NonBlockingWrites& operator=(const NonBlockingWrites&) = delete;

 private:
  int fd_;
  int flags_;
};

bool writeLastScreen(const TerminalRestore& restore, const timespec& start) {
  const LastScreenLines& lines = restore.lastScreen;
  const int rowCount = lines.rowCount.load();
  if (rowCount == 0) return writeWithin(restore.outputFd, restore.below, start);
  if (!writeWithin(restore.outputFd, lines.start, start)) return false;
  for (int row = 0; row < rowCount; ++row) {
    const auto at = static_cast<std::size_t>(row);
    if (!writeWithin(restore.outputFd, lines.rows[at][lines.current[at].load() & 1], start)) return false;
  }
  return true;
}

// Whether the terminal on `fd` is this process's to write to and to set:
// its job is in the foreground, or the terminal is not the controlling one,
// where job control does not reach. A stopped job that is killed is
// continued in the background (the shell's `kill %1`, timeout's end): there
// a write or a change of modes would only stop it again, for good, and the
// shell has put its own modes back already.
bool terminalIsOurs(int fd) {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground < 0 || foreground == ::getpgrp();
}

void replayDiagnostics(const TerminalRestore& restore, const timespec& start) {
  if (restore.caughtDiagnostics < 0) return;
  ::dup2(restore.originalStderr, STDERR_FILENO);
  if (!terminalIsOurs(STDERR_FILENO)) return;
  if (::lseek(restore.caughtDiagnostics, 0, SEEK_SET) < 0) return;
  const NonBlockingWrites nonBlocking(STDERR_FILENO);
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(restore.caughtDiagnostics, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (!writeWithin(STDERR_FILENO, buffer, static_cast<std::size_t>(got), start)) break;
  }
}

// Another thread's restore (a crash there while this one ends) is let finish:
// the process must not end while the modes are still raw.
void waitForRestoreElsewhere(const TerminalRestore& restore) {
  const timespec start = monotonicNow();
  const timespec pause{0, 1000000};
  while (restore.progress.load() == kRunning && millisecondsSince(start) < 2 * kRestoreWriteLimit.count())
    ::nanosleep(&pause, nullptr);
}

void wake() {
  const int fd = wakeDescriptor;
  if (fd < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
}

void onNoticedSignal(int signalNumber) {
  const int savedErrno = errno;
  if (signalNumber == SIGWINCH) resizedFlag = 1;
  if (signalNumber == SIGTSTP) stopFlag = 1;
  if (signalNumber == SIGCONT) continuedFlag = 1;
  wake();
  errno = savedErrno;
}

// Every other restoring signal is held off while this runs (the handler's
// mask), so a second ending waits for this restore instead of cutting it.
void onEndingSignal(int signalNumber) {
  if (TerminalRestore* restore = activeRestore.load()) restoreTerminal(*restore);
  // The default action ends the process with the signal's own status (and a
  // core for a crash) once this handler returns.
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

void setHandler(int signalNumber, void (*handler)(int), int flags, const sigset_t& mask) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = mask;
  action.sa_flags = flags;
  ::sigaction(signalNumber, &action, nullptr);
}

// Handles `signalNumber`, remembering what it did before, in one call: the
// start sets some sixty actions before the first frame. A signal the program
// was started with ignored (a background job's SIGINT, nohup's SIGHUP) is put
// back to ignored: it would not have ended the program; and a SIGTSTP ignored
// by a launcher without job control would not have stopped it. The caller
// holds the signals off meanwhile, so none is taken in between.
void takeOver(TerminalRestore& restore, int signalNumber, void (*handler)(int), int flags, const sigset_t& mask,
              bool keepIgnored) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = mask;
  action.sa_flags = flags;
  struct sigaction before {};
  if (::sigaction(signalNumber, &action, &before) != 0) return;
  if (keepIgnored && before.sa_handler == SIG_IGN) {
    // Ignoring again also drops one that came while it was held off.
    ::sigaction(signalNumber, &before, nullptr);
    return;
  }
  restore.savedActions.emplace_back(signalNumber, before);
}

}  // namespace

void LastScreenLines::setRow(int row, std::string text) {
  const auto at = static_cast<std::size_t>(row - 1);
  const int spare = 1 - (current[at].load() & 1);
  rows[at][static_cast<std::size_t>(spare)] = std::move(text);
  current[at].store(static_cast<std::uint8_t>(spare));
}

void restoreTerminal(TerminalRestore& restore) {
  int expected = kNotStarted;
  if (!restore.progress.compare_exchange_strong(expected, kRunning)) {
    if (expected == kRunning) waitForRestoreElsewhere(restore);
    return;
  }
  const int savedErrno = errno;
  const timespec start = monotonicNow();
  if (terminalIsOurs(restore.outputFd)) {
    const NonBlockingWrites nonBlocking(restore.outputFd);
    // Once a write has given up the rest would only wait out the limit again.
    const bool cutEnded = !restore.outputInFlight.load() || writeWithin(restore.outputFd, restore.afterCut, start);
    const bool titleBack =
        cutEnded && (!restore.titleChanged.load() || writeWithin(restore.outputFd, restore.titleBack, start));
    if (titleBack && writeWithin(restore.outputFd, restore.leave, start)) {
      writeLastScreen(restore, start);
    }
  }
  if (terminalIsOurs(restore.inputFd)) ::tcsetattr(restore.inputFd, TCSANOW, &restore.savedModes);
  replayDiagnostics(restore, start);
  restore.progress.store(kDone);
  errno = savedErrno;
}

void restoreTerminalAndRemoveSignals(TerminalRestore& restore) {
  const sigset_t held = restoringSet();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &held, &before);
  restoreTerminal(restore);
  removeTerminalSignals(restore);
  // A signal that came meanwhile now takes its own action.
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void installTerminalSignals(TerminalRestore& restore, int wakeFd) {
  activeRestore.store(&restore);
  wakeDescriptor = wakeFd;
  const sigset_t held = restoringSet();
  sigset_t none;
  sigemptyset(&none);
  sigset_t heldWhileSet = held;
  for (const int signalNumber : kNoticedSignals)
    sigaddset(&heldWhileSet, signalNumber);
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &heldWhileSet, &before);
  for (const int signalNumber : kNoticedSignals)
    takeOver(restore, signalNumber, onNoticedSignal, SA_RESTART, none, signalNumber == SIGTSTP);
  for (const int signalNumber : kEndingSignals)
    takeOver(restore, signalNumber, onEndingSignal, 0, held, true);
  for (const int signalNumber : realtimeSignals())
    takeOver(restore, signalNumber, onEndingSignal, 0, held, true);
  // A crash from a stack overflow runs its handler on the alternate stack.
  for (const int signalNumber : kCrashSignals)
    takeOver(restore, signalNumber, onEndingSignal, SA_ONSTACK, held, false);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void removeTerminalSignals(TerminalRestore& restore) {
  for (const auto& [signalNumber, action] : restore.savedActions)
    ::sigaction(signalNumber, &action, nullptr);
  restore.savedActions.clear();
  wakeDescriptor = -1;
  activeRestore.store(nullptr);
}

TerminalSignals takeTerminalSignals() {
  TerminalSignals taken;
  if (resizedFlag != 0) {
    resizedFlag = 0;
    taken.resized = true;
  }
  if (stopFlag != 0) {
    stopFlag = 0;
    taken.stopRequested = true;
  }
  if (continuedFlag != 0) {
    continuedFlag = 0;
    taken.continued = true;
  }
  return taken;
}

bool stopsIgnored() {
  struct sigaction now {};
  return ::sigaction(SIGTSTP, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

void stopAsJobControlWould() {
  sigset_t none;
  sigemptyset(&none);
  ::signal(SIGTSTP, SIG_DFL);
  ::kill(0, SIGTSTP);
  setHandler(SIGTSTP, onNoticedSignal, SA_RESTART, none);
  // The stop itself sent SIGCONT on the way back; it is already handled here.
  continuedFlag = 0;
  stopFlag = 0;
}

}  // namespace tallywick
