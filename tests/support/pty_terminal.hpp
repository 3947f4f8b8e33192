// A program run in a pseudo-terminal whose screen is read back through
// libvterm, a terminal emulator of its own: what the tests see is what a
// real terminal would show, not what our code believes it sent.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace tallywick::e2e {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A generous limit for anything the program should do at once: it only ends
// a test that would otherwise hang, it measures nothing.
inline constexpr std::chrono::milliseconds kPatience{10000};

struct ScreenCell {
  std::string text;     // the character, UTF-8
  int foreground = -1;  // palette index, -1 for the terminal's default
  int background = -1;
  bool bold = false;
};

struct ProgramStart {
  std::string program;
  std::vector<std::string> arguments;
  int rows = 25;
  int columns = 80;
  std::vector<std::pair<std::string, std::string>> environment;  // set on top of TERM and the UTF-8 locale
};

// The program in the terminal with seed 1, whose sheets the tests know.
ProgramStart seededDrill(std::string program);
// A row of the title that is there once the title is complete.
inline constexpr int kTitleRow = 5;
inline constexpr const char* kTitleText = "Welcome to the Tallywick";

// The terminal modes that matter for giving a terminal back.
bool sameModes(const termios& a, const termios& b);

class PtyTerminal {
 public:
  explicit PtyTerminal(const ProgramStart& start);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  void send(std::string_view bytes);
  void resize(int rows, int columns);

  // Reads what the program wrote for up to `wait`.
  void pump(std::chrono::milliseconds wait);
  // Reads until `condition` holds, then on until the output pauses, so that
  // the rest of a screen sent in one piece has arrived too. False if the
  // condition never held within `limit`.
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience);
  // The same without reading on: for measuring how soon the condition holds.
  bool waitUntilFirst(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience);
  bool waitForText(int row, std::string_view text, std::chrono::milliseconds limit = kPatience);
  // Reads until the program has ended; its wait status, or nothing.
  std::optional<int> waitForExit(std::chrono::milliseconds limit = kPatience);
  // The same without reading: for a terminal whose reader has stopped.
  std::optional<int> waitForExitUnread(std::chrono::milliseconds limit = kPatience);
  // The program's peak resident memory so far, in kilobytes (VmHWM); nothing
  // once it has ended.
  std::optional<long> peakMemoryKb() const;

  std::string rowText(int row) const;  // rows and columns from 1, as the drill counts
  std::string screenText() const;
  ScreenCell cell(int row, int column) const;
  bool cursorVisible() const { return cursorVisible_; }
  bool onAlternateScreen() const { return alternateScreen_; }
  const std::string& title() const { return title_; }
  // Every byte the program wrote, for what an emulator does not keep.
  const std::string& output() const { return output_; }

  termios modes() const;
  pid_t pid() const { return pid_; }
  std::size_t bytesRead() const { return bytesRead_; }
  Clock::time_point lastOutput() const { return lastOutput_; }

 private:
  static int onTermProp(int prop, const void* value, void* self);
  // Waits up to `wait` for output and reads what is there; false if none came.
  bool readSome(std::chrono::milliseconds wait);

  pid_t pid_ = -1;
  int master_ = -1;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_ = 0;
  int columns_ = 0;
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  std::string title_;
  std::string output_;
  std::size_t bytesRead_ = 0;
  Clock::time_point lastOutput_{};
  std::optional<int> exitStatus_;
};

}  // namespace tallywick::e2e
