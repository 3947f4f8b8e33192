#include "console/terminal/terminal_front_end.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/terminal/key_decoder.hpp"
#include "console/terminal/locale_charset.hpp"
#include "console/terminal/screen_presenter.hpp"
#include "console/terminal/terminal_description.hpp"
#include "console/terminal/terminal_restore.hpp"

namespace tallywick {

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
constexpr std::size_t kReadChunk = 4096;
// A crash from a stack overflow still needs a stack to restore the terminal on.
constexpr std::size_t kSignalStackBytes = 64 * 1024;

Nanos steadyNow() {
  return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch());
}

// Raw mode, flag group by flag group: every byte a key sends reaches us at
// once and unchanged, Ctrl+C, Ctrl+Z and Ctrl+\ included (they are keys to
// the drill, not signals), and nothing is echoed or translated on the way out.
termios rawModesFrom(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
};

Pipe openWakePipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create a pipe");
  return Pipe{ends[0], ends[1]};
}

std::string enlargeRequest(int rows, int columns) {
  std::string text = "Please make this terminal at least 80 columns by 25 rows (it is " + std::to_string(columns) +
                     " by " + std::to_string(rows) + ").";
  if (columns > 0 && text.size() > static_cast<std::size_t>(columns)) text.resize(static_cast<std::size_t>(columns));
  return text;
}

class TerminalFrontEnd final : public FrontEnd {
 public:
  TerminalFrontEnd();
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  void present(const ScreenImage& image) override;
  void pollInput(InputSink& sink) override;
  void waitForInput(Nanos timeout) override;
  void finish(const ScreenImage& image) override;

 private:
  void catchDiagnostics();
  void enterProgramModes();
  void leaveForSuspend();
  void suspend();
  void measureSize();
  bool screenFits() const { return rows_ >= kScreenRows && columns_ >= kScreenColumns; }
  void show(const ScreenImage& image);
  void repaint();
  void keepLastScreen(const ScreenImage& image);
  void handleSignals();
  void readInput();
  void drainWakePipe();
  void writeOut(std::string_view bytes);
  void giveBack();

  TerminalStrings strings_;
  KeyDecoder decoder_;
  TerminalView view_;
  ScreenImage latest_;
  bool haveImage_ = false;
  TerminalRestore restore_;
  termios rawModes_{};
  Pipe wake_;
  std::vector<char> signalStack_;
  std::vector<KeyEvent> events_;
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  bool requestShown_ = false;
  bool closed_ = false;
  bool givenBack_ = false;
};

TerminalFrontEnd::TerminalFrontEnd() {
  if (!standardStreamsAreTerminals()) throw std::runtime_error("standard input and output must be a terminal");
  strings_ = loadTerminalStrings(kOutputFd, charsetOfEnvironment());
  decoder_.knownSequences = loadTerminalKeySequences();
  if (::tcgetattr(kInputFd, &restore_.savedModes) != 0) throw std::runtime_error("cannot read the terminal's modes");
  rawModes_ = rawModesFrom(restore_.savedModes);
  wake_ = openWakePipe();

  restore_.outputFd = kOutputFd;
  restore_.inputFd = kInputFd;
  restore_.leave = strings_.resetLook + strings_.showCursor + strings_.leaveFullScreen;
  // With one page only the last screen simply stays; the prompt goes below it.
  if (strings_.enterFullScreen.empty()) {
    restore_.lastScreen[0] = restore_.lastScreen[1] = strings_.moveTo[(kScreenRows - 1) * kScreenColumns] + "\r\n";
  }

  signalStack_.resize(kSignalStackBytes);
  stack_t stack{};
  stack.ss_sp = signalStack_.data();
  stack.ss_size = signalStack_.size();
  ::sigaltstack(&stack, nullptr);
  installTerminalSignals(restore_, wake_.writeEnd);
  catchDiagnostics();
  measureSize();
  enterProgramModes();
}

TerminalFrontEnd::~TerminalFrontEnd() {
  giveBack();
  ::close(wake_.readEnd);
  ::close(wake_.writeEnd);
  if (restore_.caughtDiagnostics >= 0) ::close(restore_.caughtDiagnostics);
  if (restore_.originalStderr >= 0) ::close(restore_.originalStderr);
}

// Libraries that print to stderr (audio, video) would write over the drill's
// screen; what they say is kept and shown after the screen is given back.
void TerminalFrontEnd::catchDiagnostics() {
  if (::isatty(STDERR_FILENO) == 0) return;
  const int caught = ::memfd_create("tallywick-diagnostics", MFD_CLOEXEC);
  if (caught < 0) return;
  const int original = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (original < 0 || ::dup2(caught, STDERR_FILENO) < 0) {
    ::close(caught);
    if (original >= 0) ::close(original);
    return;
  }
  restore_.caughtDiagnostics = caught;
  restore_.originalStderr = original;
}

void TerminalFrontEnd::enterProgramModes() {
  ::tcsetattr(kInputFd, TCSANOW, &rawModes_);
  view_ = TerminalView{};
  writeOut(strings_.enterFullScreen + strings_.hideCursor + strings_.resetLook + strings_.clearAll);
  view_.cursorShown = false;
  requestShown_ = false;
}

void TerminalFrontEnd::measureSize() {
  winsize size{};
  if (::ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
}

void TerminalFrontEnd::present(const ScreenImage& image) {
  latest_ = image;
  haveImage_ = true;
  keepLastScreen(image);
  show(image);
}

void TerminalFrontEnd::show(const ScreenImage& image) {
  if (closed_ || givenBack_) return;
  if (!screenFits()) {
    // The drill goes on meanwhile; its screen is shown whole once it fits.
    if (!requestShown_) {
      writeOut(strings_.hideCursor + strings_.resetLook + strings_.clearAll + enlargeRequest(rows_, columns_));
      requestShown_ = true;
    }
    view_.cellsKnown = false;
    view_.pen.reset();
    view_.cursorCell.reset();
    view_.cursorShown = false;
    return;
  }
  requestShown_ = false;
  writeOut(presentImage(strings_, view_, image));
}

void TerminalFrontEnd::repaint() {
  view_.cellsKnown = false;
  requestShown_ = false;
  if (haveImage_) {
    show(latest_);
  } else if (!screenFits()) {
    show(ScreenImage{});
  }
}

void TerminalFrontEnd::keepLastScreen(const ScreenImage& image) {
  if (strings_.enterFullScreen.empty()) return;
  const int spare = 1 - (restore_.currentScreen.load() & 1);
  restore_.lastScreen[static_cast<std::size_t>(spare)] = renderImageLines(strings_, image);
  restore_.currentScreen.store(spare);
}

void TerminalFrontEnd::pollInput(InputSink& sink) {
  drainWakePipe();
  handleSignals();
  readInput();
  expireKeyBytes(decoder_, steadyNow(), events_);
  for (const KeyEvent& event : events_) {
    switch (event.kind) {
      case KeyEventKind::Key:
        sink.deliver(InputEvent{InputKind::Key, event.text});
        break;
      case KeyEventKind::F1Press:
        sink.deliver(InputEvent{InputKind::F1Press, {}});
        break;
      case KeyEventKind::Break:
        sink.deliver(InputEvent{InputKind::Break, {}});
        break;
      case KeyEventKind::Suspend:
        suspend();
        break;
    }
  }
  events_.clear();
  if (closed_) sink.deliver(InputEvent{InputKind::Closed, {}});
}

void TerminalFrontEnd::handleSignals() {
  const TerminalSignals signals = takeTerminalSignals();
  if (signals.stopRequested) {
    suspend();
    return;
  }
  if (signals.continued) {
    // Stopped from outside (SIGSTOP): the shell may have reset the modes.
    enterProgramModes();
    measureSize();
    repaint();
    return;
  }
  if (signals.resized) {
    measureSize();
    repaint();
  }
}

void TerminalFrontEnd::leaveForSuspend() {
  writeOut(restore_.leave);
  if (strings_.enterFullScreen.empty()) writeOut(restore_.lastScreen[0]);
  ::tcsetattr(kInputFd, TCSANOW, &restore_.savedModes);
}

void TerminalFrontEnd::suspend() {
  if (closed_ || givenBack_) return;
  leaveForSuspend();
  stopAsJobControlWould();
  enterProgramModes();
  measureSize();
  repaint();
}

void TerminalFrontEnd::readInput() {
  if (closed_) return;
  char buffer[kReadChunk];
  for (;;) {
    pollfd input{kInputFd, POLLIN, 0};
    const int ready = ::poll(&input, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    if ((input.revents & POLLIN) == 0) {
      if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) closed_ = true;
      return;
    }
    const ssize_t got = ::read(kInputFd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      closed_ = true;  // end of file, or EIO once the terminal has gone
      return;
    }
    feedKeyBytes(decoder_, std::string_view(buffer, static_cast<std::size_t>(got)), steadyNow(), events_);
  }
}

void TerminalFrontEnd::drainWakePipe() {
  char buffer[64];
  while (::read(wake_.readEnd, buffer, sizeof buffer) > 0) {
  }
}

void TerminalFrontEnd::waitForInput(Nanos timeout) {
  if (const auto deadline = keyDeadline(decoder_)) timeout = std::min(timeout, *deadline - steadyNow());
  if (timeout < Nanos{0}) timeout = Nanos{0};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  const timespec wait{static_cast<time_t>(seconds.count()), static_cast<long>((timeout - seconds).count())};
  // Once the terminal has gone only the wake pipe is watched, so the wait for
  // the last tune still sleeps instead of spinning.
  pollfd watched[2] = {{wake_.readEnd, POLLIN, 0}, {kInputFd, POLLIN, 0}};
  ::ppoll(watched, closed_ ? 1 : 2, &wait, nullptr);
}

void TerminalFrontEnd::finish(const ScreenImage& image) {
  present(image);
  giveBack();
}

void TerminalFrontEnd::giveBack() {
  if (givenBack_) return;
  givenBack_ = true;
  restoreTerminal(restore_);
  removeTerminalSignals();
  stack_t disable{};
  disable.ss_flags = SS_DISABLE;
  ::sigaltstack(&disable, nullptr);
}

void TerminalFrontEnd::writeOut(std::string_view bytes) {
  while (!bytes.empty() && !closed_) {
    const ssize_t written = ::write(kOutputFd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd output{kOutputFd, POLLOUT, 0};
        ::poll(&output, 1, -1);
        continue;
      }
      closed_ = true;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

bool standardStreamsAreTerminals() {
  return ::isatty(kInputFd) != 0 && ::isatty(kOutputFd) != 0;
}

std::unique_ptr<FrontEnd> openTerminalFrontEnd() {
  return std::make_unique<TerminalFrontEnd>();
}

}  // namespace tallywick
