/*
 * Runs a program behind a pseudo-terminal and feeds the bytes it writes to libvterm, so a test can
 * ask what a real screen would show. The constructor sets up the emulator and forks the program.
 * Output then moves only while a test calls in: the pumping and waiting methods and a blocked send
 * go through readSome, which hands each chunk to the emulator, and the cell and row readers look
 * at the state left by the last read. Once a wait has collected the program's end, exitStatus_
 * holds it for later calls and for the destructor.
 */
#include "pty_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "console/cp437.hpp"
#include "console/utf8.hpp"

namespace tallywick::e2e {

namespace {

// The default test comes first because libvterm marks a default colour with a flag beside its
// indexed or direct kind.
int colourIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;  // a direct colour: the program never sends one
}

}  // namespace

ProgramStart seededDrill(std::string program) {
  ProgramStart start;
  start.program = std::move(program);
  start.arguments = {"--terminal", "--seed", "1"};
  return start;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PtyTerminal::PtyTerminal(const ProgramStart& start) : rows_(start.rows), columns_(start.columns) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  // Static because libvterm keeps the pointer to this table, not a copy, so it must outlive every
  // terminal.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
      return onTermProp(static_cast<int>(prop), value, self);
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);

  // The size goes in with the fork, so the program finds the right rows and columns from its first
  // look.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // The signals the tests send take their default action, whatever the
    // test runner was started with.
    for (const int signalNumber : {SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
      ::signal(signalNumber, SIG_DFL);
    // A blocked signal stays blocked across execv, so the mask is cleared as well as the handlers.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // A test's answers go to a history in the build tree, never to the home
    // of whoever runs the tests; a test that looks at its history names its
    // own folder.
    ::setenv("XDG_STATE_HOME", TALLYWICK_TEST_STATE_HOME, 1);
    // Set after the defaults above, so a test can override any of them.
    for (const auto& [name, value] : start.environment)
      ::setenv(name.c_str(), value.c_str(), 1);
    // The pointers borrow the strings of `start`, which live until execv replaces the process. If
    // execv fails, the child ends with 127, which waitForExit gives as the raw wait status 127 *
    // 256 = 32512.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(start.program.c_str()));
    for (const std::string& argument : start.arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(start.program.c_str(), argv.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
  // A program already waited for must not be signalled: its pid may belong to another process by
  // now.
  if (!exitStatus_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ::close(master_);
  vterm_free(vterm_);
}

int PtyTerminal::onTermProp(int prop, const void* value, void* self) {
  auto* terminal = static_cast<PtyTerminal*>(self);
  const auto* v = static_cast<const VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) terminal->cursorVisible_ = v->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN) terminal->alternateScreen_ = v->boolean != 0;
  if (prop == VTERM_PROP_TITLE) terminal->title_ = v->string != nullptr ? v->string : "";
  return 1;
}

// The master is non-blocking, so a write may take only part: if 4 of 10 bytes go through, the loop
// goes on with the other 6. An error other than EINTR or EAGAIN drops the rest silently.
void PtyTerminal::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return;
      // The program's input is full: write again the moment it has room,
      // reading its output meanwhile so that it can go on.
      pollfd ready{master_, POLLOUT | POLLIN, 0};
      if (::poll(&ready, 1, 10) > 0 && (ready.revents & POLLIN) != 0) readSome(0ms);
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PtyTerminal::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The emulator changes size before the terminal does, since the ioctl sends SIGWINCH and the
  // redraw that answers it must be parsed at the new size.
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

// One call makes at most one read, of up to 8192 bytes. False covers a timeout, a failed poll and
// a closed terminal alike.
bool PtyTerminal::readSome(std::chrono::milliseconds wait) {
  pollfd ready{master_, POLLIN, 0};
  if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buffer[8192];
  const ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got <= 0) {
    // The program has closed its side: nothing more will come, so wait here
    // instead of spinning on the hang-up.
    std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(wait, 5ms));
    return false;
  }
  bytesRead_ += static_cast<std::size_t>(got);
  output_.append(buffer, static_cast<std::size_t>(got));
  lastOutput_ = Clock::now();
  vterm_input_write(vterm_, buffer, static_cast<std::size_t>(got));
  return true;
}

void PtyTerminal::pump(std::chrono::milliseconds wait) {
  const auto until = Clock::now() + wait;
  for (auto now = Clock::now(); now < until; now = Clock::now()) {
    // The cast rounds down: with 0.4 ms left it gives 0, and poll would return at once and spin,
    // so 1 ms is added. The pump may overrun by about that much.
    readSome(std::chrono::duration_cast<std::chrono::milliseconds>(until - now) + 1ms);
  }
}

bool PtyTerminal::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  if (!waitUntilFirst(condition, limit)) return false;
  // The condition is not checked again after this, so output that arrives here may already have
  // undone it.
  while (readSome(5ms)) {
  }
  return true;
}

bool PtyTerminal::waitUntilFirst(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  // Checked before the clock, so a condition that already holds succeeds even with a limit of 0.
  while (!condition()) {
    if (Clock::now() >= until) return false;
    readSome(10ms);
  }
  return true;
}

bool PtyTerminal::waitForText(int row, std::string_view text, std::chrono::milliseconds limit) {
  return waitUntil([&] { return rowText(row).find(text) != std::string::npos; }, limit);
}

std::optional<int> PtyTerminal::waitForExit(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (!exitStatus_) {
    // Reading goes on while waiting, because a program blocked on a full terminal could never end.
    pump(5ms);
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exitStatus_ = status;
      pump(20ms);  // what it wrote last
      break;
    }
    if (Clock::now() >= until) break;
  }
  return exitStatus_;
}

std::optional<int> PtyTerminal::waitForExitUnread(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  // The clock is checked before waitpid, so a limit of 0 never looks at the program, whereas
  // waitForExit looks at least once.
  while (!exitStatus_ && Clock::now() < until) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exitStatus_ = status;
      break;
    }
    std::this_thread::sleep_for(1ms);
  }
  return exitStatus_;
}

std::optional<long> PtyTerminal::peakMemoryKb() const {
  // After the wait the pid may name another process, so /proc is no longer asked.
  if (exitStatus_) return std::nullopt;
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // For "VmHWM:    5120 kB", substr(6) drops the label, and stol skips the blanks and stops
    // before "kB", giving 5120.
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

std::string PtyTerminal::rowText(int row) const {
  std::string out;
  for (int column = 1; column <= columns_; ++column)
    out += cell(row, column).text;
  return out;
}

std::string PtyTerminal::screenText() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row)
    out += rowText(row) + "\n";
  return out;
}

ScreenCell PtyTerminal::cell(int row, int column) const {
  VTermScreenCell raw{};
  // Callers count from 1 and libvterm from 0: row 25, column 80 is its 24, 79.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  ScreenCell cell;
  // A cell never written or erased holds 0; as a space it keeps the later columns of rowText in
  // place.
  if (raw.chars[0] == 0) {
    cell.text.push_back(' ');
  } else {
    // A cell can hold a base character with combining marks; the list ends at a 0 or when the
    // array is full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i)
      appendUtf8(cell.text, static_cast<char32_t>(raw.chars[i]));
  }
  cell.foreground = colourIndex(raw.fg, true);
  cell.background = colourIndex(raw.bg, false);
  cell.bold = raw.attrs.bold != 0;
  return cell;
}

// On Linux, asking the master gives the modes the program set on its own side.
termios PtyTerminal::modes() const {
  termios modes{};
  ::tcgetattr(master_, &modes);
  return modes;
}

}  // namespace tallywick::e2e
