#include "console/terminal/terminal_front_end.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/display_environment.hpp"
#include "console/system_clock.hpp"
#include "console/terminal/enlarge_request.hpp"
#include "console/terminal/key_decoder.hpp"
#include "console/terminal/locale_charset.hpp"
#include "console/terminal/screen_presenter.hpp"
#include "console/terminal/terminal_description.hpp"
#include "console/terminal/terminal_restore.hpp"
#include "console/terminal/terminal_title.hpp"
#include "modules/file_descriptor.hpp"

namespace tallywick {

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
// Input is taken in pieces of this size and each piece is decoded and handed
// on before the next is read, so a flood or a paste holds no more than this
// between the terminal and the Console's bounded key queue.
constexpr std::size_t kReadChunk = 4096;
// Pieces taken in one pollInput: a flood still lets the drill go on between.
constexpr int kChunksPerPoll = 16;
// A crash from a stack overflow still needs a stack to restore the terminal on.
constexpr std::size_t kSignalStackBytes = 64 * 1024;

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

// Signal handlers wake the wait through this pipe.
struct WakePipe {
  FileDescriptor readEnd;
  FileDescriptor writeEnd;
};

WakePipe openWakePipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create a pipe");
  return WakePipe{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// The cells of one row, from 1.
std::span<const Cell> rowCells(const ScreenImage& image, int row) {
  return std::span<const Cell>(image.cells).subspan(ScreenImage::cellIndex(row, 1), kScreenColumns);
}

bool sameRow(const ScreenImage& a, const ScreenImage& b, int row) {
  return std::ranges::equal(rowCells(a, row), rowCells(b, row));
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
  void setTitle(std::string_view title) override;
  void finish(const ScreenImage& image) override;

 private:
  void takeTerminal();
  void installSignalStack();
  void catchDiagnostics();
  bool enterProgramModes();
  void leaveForSuspend();
  void suspend();
  void measureSize();
  bool screenFits() const { return rows_ >= kScreenRows && columns_ >= kScreenColumns; }
  void show(const ScreenImage& image);
  void showEnlargeRequest();
  void repaint();
  void keepLastScreen(const ScreenImage& image);
  void showTitle();
  void handleSignals();
  void readInput(InputSink& sink);
  void deliverEvents(InputSink& sink);
  void drainWakePipe();
  void writeOut(std::string_view bytes);
  void giveBack();

  TerminalStrings strings_;
  TitleStrings titles_;
  KeyDecoder decoder_;
  TerminalView view_;
  // The image last presented: repainted whole after a resize, and the source
  // of the last screen's lines.
  ScreenImage latest_;
  bool haveImage_ = false;
  TerminalRestore restore_;
  termios rawModes_{};
  WakePipe wake_;
  FileDescriptor caughtDiagnostics_;
  FileDescriptor originalStderr_;
  std::vector<char> signalStack_;
  bool signalStackInstalled_ = false;
  std::vector<KeyEvent> events_;
  std::optional<std::string> title_;  // nothing until the program sets one
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  bool displayThere_ = false;
  bool requestShown_ = false;
  bool closed_ = false;
  bool givenBack_ = false;
};

TerminalFrontEnd::TerminalFrontEnd() {
  if (!standardStreamsAreTerminals()) throw std::runtime_error("standard input and output must be a terminal");
  const TerminalCharset charset = charsetOfEnvironment();
  strings_ = loadTerminalStrings(kOutputFd, charset);
  decoder_.knownSequences = loadTerminalKeySequences();
  titles_ = loadTitleStrings();
  displayThere_ = displayNamed();
  if (::tcgetattr(kInputFd, &restore_.savedModes) != 0) throw std::runtime_error("cannot read the terminal's modes");
  rawModes_ = rawModesFrom(restore_.savedModes);
  wake_ = openWakePipe();

  restore_.outputFd = kOutputFd;
  restore_.inputFd = kInputFd;
  // The keypad's mode goes back with the rest, however the program ends.
  restore_.leave = strings_.resetLook + strings_.showCursor + strings_.keypadLocal + strings_.leaveFullScreen;
  restore_.titleBack = titles_.restore.empty() ? titles_.clear : titles_.restore;
  if (strings_.enterFullScreen.empty()) {
    // With one page only the last screen simply stays; the prompt goes below it.
    restore_.below = strings_.moveTo[ScreenImage::cellIndex(kScreenRows, 1)] + "\r\n";
  } else {
    restore_.lastScreen.start = strings_.resetLook;
    // CAN ends an escape sequence cut short, and a whole character (a
    // no-break space) one cut short, on the page that is about to be left.
    restore_.afterCut = charset == TerminalCharset::Utf8 ? "\x18\u00a0" : "\x18";
  }
  try {
    takeTerminal();
  } catch (...) {
    giveBack();
    throw;
  }
}

// From the first handler on, every way out gives the terminal back.
void TerminalFrontEnd::takeTerminal() {
  installSignalStack();
  installTerminalSignals(restore_, wake_.writeEnd.get());
  catchDiagnostics();
  measureSize();
  if (!enterProgramModes()) throw std::runtime_error("cannot set the terminal's modes");
}

TerminalFrontEnd::~TerminalFrontEnd() {
  giveBack();
}

void TerminalFrontEnd::installSignalStack() {
  signalStack_.resize(kSignalStackBytes);
  stack_t stack{};
  stack.ss_sp = signalStack_.data();
  stack.ss_size = signalStack_.size();
  // Without it a crash by stack overflow cannot restore the terminal; every
  // other ending still does, so the drill goes on.
  signalStackInstalled_ = ::sigaltstack(&stack, nullptr) == 0;
}

// Libraries that print to stderr (audio, video) would write over the drill's
// screen; what they say is kept and shown after the screen is given back.
void TerminalFrontEnd::catchDiagnostics() {
  if (::isatty(STDERR_FILENO) == 0) return;
  FileDescriptor caught(::memfd_create("tallywick-diagnostics", MFD_CLOEXEC));
  if (!caught.valid()) return;
  FileDescriptor original(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
  if (!original.valid() || ::dup2(caught.get(), STDERR_FILENO) < 0) return;
  restore_.caughtDiagnostics = caught.get();
  restore_.originalStderr = original.get();
  caughtDiagnostics_ = std::move(caught);
  originalStderr_ = std::move(original);
}

// False when the terminal refused the raw modes.
bool TerminalFrontEnd::enterProgramModes() {
  if (::tcsetattr(kInputFd, TCSANOW, &rawModes_) != 0) return false;
  view_ = TerminalView{};
  writeOut(strings_.enterFullScreen + strings_.keypadTransmit + strings_.hideCursor + strings_.resetLook +
           strings_.clearAll);
  view_.cursorShown = false;
  requestShown_ = false;
  return true;
}

void TerminalFrontEnd::measureSize() {
  winsize size{};
  if (::ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
}

void TerminalFrontEnd::present(const ScreenImage& image) {
  keepLastScreen(image);
  show(image);
}

void TerminalFrontEnd::show(const ScreenImage& image) {
  if (closed_ || givenBack_) return;
  if (!screenFits()) {
    // The drill goes on meanwhile; its screen is shown whole once it fits.
    if (!requestShown_) showEnlargeRequest();
    view_.cellsKnown = false;
    view_.pen.reset();
    view_.cursorCell.reset();
    view_.cursorShown = false;
    return;
  }
  requestShown_ = false;
  writeOut(presentImage(strings_, view_, image));
}

void TerminalFrontEnd::showEnlargeRequest() {
  std::string bytes = strings_.hideCursor + strings_.resetLook + strings_.clearAll;
  const std::vector<std::string> lines = enlargeRequestLines(rows_, columns_, displayThere_);
  const std::size_t shown = std::min({lines.size(), static_cast<std::size_t>(rows_), std::size_t{kScreenRows}});
  for (std::size_t line = 0; line < shown; ++line)
    bytes += strings_.moveTo[ScreenImage::cellIndex(static_cast<int>(line) + 1, 1)] + lines[line];
  writeOut(bytes);
  requestShown_ = true;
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

// Only the rows that changed are rendered again: a key's echo costs one row.
// What the restore writes at the end is then renderImageLines of the image.
void TerminalFrontEnd::keepLastScreen(const ScreenImage& image) {
  const bool lines = !strings_.enterFullScreen.empty();
  for (int row = 1; row <= kScreenRows; ++row) {
    if (haveImage_ && sameRow(image, latest_, row)) continue;
    std::ranges::copy(rowCells(image, row),
                      latest_.cells.begin() + static_cast<std::ptrdiff_t>(ScreenImage::cellIndex(row, 1)));
    if (lines) restore_.lastScreen.setRow(row, renderImageRow(strings_, image, row));
  }
  latest_.cursorVisible = image.cursorVisible;
  latest_.cursorRow = image.cursorRow;
  latest_.cursorColumn = image.cursorColumn;
  haveImage_ = true;
  if (lines) restore_.lastScreen.rowCount.store(lastScreenRowCount(image));
}

void TerminalFrontEnd::setTitle(std::string_view title) {
  if (titles_.start.empty() || (title_ && *title_ == title)) return;
  title_ = std::string(title);
  showTitle();
}

void TerminalFrontEnd::showTitle() {
  if (!title_ || closed_ || givenBack_) return;
  // The title found is kept (where the terminal can keep it) before the first
  // one of ours, and put back however the program ends.
  if (!restore_.titleChanged.load()) writeOut(titles_.save);
  restore_.titleChanged.store(true);
  writeOut(titleBytes(titles_, *title_));
}

void TerminalFrontEnd::pollInput(InputSink& sink) {
  drainWakePipe();
  handleSignals();
  readInput(sink);
  expireKeyBytes(decoder_, steadyClockNow(), events_);
  deliverEvents(sink);
  if (closed_) sink.deliver(InputEvent{InputKind::Closed, {}});
}

void TerminalFrontEnd::deliverEvents(InputSink& sink) {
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
}

void TerminalFrontEnd::handleSignals() {
  const TerminalSignals signals = takeTerminalSignals();
  if (signals.stopRequested) {
    suspend();
    return;
  }
  if (signals.continued) {
    // Stopped from outside (SIGSTOP): the shell may have reset the modes. The
    // full-screen page is left first, as at a stop of our own: entering it
    // twice would save the cursor again, and the end would put the prompt
    // back at the drill's place instead of the one it had at the start.
    writeOut(strings_.leaveFullScreen);
    if (!enterProgramModes()) closed_ = true;
    measureSize();
    repaint();
    showTitle();
    return;
  }
  if (signals.resized) {
    measureSize();
    repaint();
  }
}

void TerminalFrontEnd::leaveForSuspend() {
  if (restore_.titleChanged.exchange(false)) writeOut(restore_.titleBack);
  writeOut(restore_.leave);
  if (strings_.enterFullScreen.empty()) writeOut(restore_.below);
  // A terminal that refuses its own modes back has gone; the end notices.
  if (::tcsetattr(kInputFd, TCSANOW, &restore_.savedModes) != 0) closed_ = true;
}

void TerminalFrontEnd::suspend() {
  if (closed_ || givenBack_ || stopsIgnored()) return;
  leaveForSuspend();
  stopAsJobControlWould();
  if (!enterProgramModes()) closed_ = true;
  measureSize();
  repaint();
  showTitle();
}

// Each piece read is decoded and handed on at once: what the Console's key
// queue cannot take it drops, so nothing piles up here.
void TerminalFrontEnd::readInput(InputSink& sink) {
  if (closed_) return;
  char buffer[kReadChunk];
  for (int chunk = 0; chunk < kChunksPerPoll;) {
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
    feedKeyBytes(decoder_, std::string_view(buffer, static_cast<std::size_t>(got)), steadyClockNow(), events_);
    deliverEvents(sink);
    ++chunk;
  }
}

void TerminalFrontEnd::drainWakePipe() {
  char buffer[64];
  while (::read(wake_.readEnd.get(), buffer, sizeof buffer) > 0) {
  }
}

// One ppoll until input, a signal (through the wake pipe) or the deadline;
// the Esc wait shortens it only while a sequence's start is pending.
void TerminalFrontEnd::waitForInput(Nanos timeout) {
  if (const auto deadline = keyDeadline(decoder_)) timeout = std::min(timeout, *deadline - steadyClockNow());
  if (timeout < Nanos{0}) timeout = Nanos{0};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  const timespec wait{static_cast<time_t>(seconds.count()), static_cast<long>((timeout - seconds).count())};
  // Once the terminal has gone only the wake pipe is watched, so the wait for
  // the last tune still sleeps instead of spinning.
  pollfd watched[2] = {{wake_.readEnd.get(), POLLIN, 0}, {kInputFd, POLLIN, 0}};
  if (::ppoll(watched, closed_ ? 1 : 2, &wait, nullptr) < 0 && errno != EINTR) {
    // The wait itself failed (no memory for it): sleep instead of spinning.
    ::nanosleep(&wait, nullptr);
  }
}

void TerminalFrontEnd::finish(const ScreenImage& image) {
  present(image);
  giveBack();
}

void TerminalFrontEnd::giveBack() {
  if (givenBack_) return;
  givenBack_ = true;
  restoreTerminalAndRemoveSignals(restore_);
  if (signalStackInstalled_) {
    stack_t disable{};
    disable.ss_flags = SS_DISABLE;
    signalStackInstalled_ = ::sigaltstack(&disable, nullptr) != 0;
  }
}

void TerminalFrontEnd::writeOut(std::string_view bytes) {
  restore_.outputInFlight.store(true);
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
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  restore_.outputInFlight.store(false);
}

}  // namespace

bool standardStreamsAreTerminals() {
  return ::isatty(kInputFd) != 0 && ::isatty(kOutputFd) != 0;
}

std::unique_ptr<FrontEnd> openTerminalFrontEnd() {
  return std::make_unique<TerminalFrontEnd>();
}

}  // namespace tallywick
