#include "console/terminal/terminal_restore.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace tallywick {

namespace {

// The only state at namespace scope: what signal handlers set or need, since
// a handler can reach nothing else.
volatile sig_atomic_t resizedFlag = 0;
volatile sig_atomic_t stopFlag = 0;
volatile sig_atomic_t continuedFlag = 0;
volatile sig_atomic_t wakeDescriptor = -1;
std::atomic<TerminalRestore*> activeRestore{nullptr};

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kNoticedSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void replayDiagnostics(const TerminalRestore& restore) {
  if (restore.caughtDiagnostics < 0) return;
  ::dup2(restore.originalStderr, STDERR_FILENO);
  if (::lseek(restore.caughtDiagnostics, 0, SEEK_SET) < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(restore.caughtDiagnostics, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    writeAll(STDERR_FILENO, buffer, static_cast<std::size_t>(got));
  }
}

void wake() {
  const int fd = wakeDescriptor;
  if (fd < 0) return;
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
  errno = savedErrno;
}

void onNoticedSignal(int signalNumber) {
  if (signalNumber == SIGWINCH) resizedFlag = 1;
  if (signalNumber == SIGTSTP) stopFlag = 1;
  if (signalNumber == SIGCONT) continuedFlag = 1;
  wake();
}

void onEndingSignal(int signalNumber) {
  if (TerminalRestore* restore = activeRestore.load()) restoreTerminal(*restore);
  // The default action ends the process with the signal's own status (and a
  // core for a crash) once this handler returns.
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

void setHandler(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void restoreTerminal(TerminalRestore& restore) {
  if (restore.restored.exchange(true)) return;
  writeAll(restore.outputFd, restore.leave.data(), restore.leave.size());
  const std::string& screen = restore.lastScreen[static_cast<std::size_t>(restore.currentScreen.load() & 1)];
  writeAll(restore.outputFd, screen.data(), screen.size());
  ::tcsetattr(restore.inputFd, TCSANOW, &restore.savedModes);
  replayDiagnostics(restore);
}

void installTerminalSignals(TerminalRestore& restore, int wakeFd) {
  activeRestore.store(&restore);
  wakeDescriptor = wakeFd;
  for (const int signalNumber : kNoticedSignals)
    setHandler(signalNumber, onNoticedSignal, SA_RESTART);
  for (const int signalNumber : kEndingSignals)
    setHandler(signalNumber, onEndingSignal, 0);
  for (const int signalNumber : kCrashSignals)
    setHandler(signalNumber, onEndingSignal, SA_ONSTACK);
}

void removeTerminalSignals() {
  for (const int signalNumber : kNoticedSignals)
    ::signal(signalNumber, SIG_DFL);
  for (const int signalNumber : kEndingSignals)
    ::signal(signalNumber, SIG_DFL);
  for (const int signalNumber : kCrashSignals)
    ::signal(signalNumber, SIG_DFL);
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

void stopAsJobControlWould() {
  ::signal(SIGTSTP, SIG_DFL);
  ::kill(0, SIGTSTP);
  setHandler(SIGTSTP, onNoticedSignal, SA_RESTART);
  // The stop itself sent SIGCONT on the way back; it is already handled here.
  continuedFlag = 0;
  stopFlag = 0;
}

}  // namespace tallywick
