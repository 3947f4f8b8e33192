/*
 * Runs and ends child processes with POSIX calls, and builds a private X display on top of them.
 * Each fork here goes on to execInChild, which never returns; the parent keeps the pid, and
 * waitForExit or stopProcess must reap it. VirtualDisplay owns both an Xvfb process and the
 * scratch folder holding its framebuffer file, which readXwd turns into plain pixels for
 * comparison. Limits are measured on the steady clock, so a change of the system's time does not
 * stretch or cut them.
 */
#include "x_session.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tallywick::testing {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void execInChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  for (const std::string& assignment : environment) {
    if (assignment.find('=') == std::string::npos) {
      unsetenv(assignment.c_str());
    } else {
      // putenv keeps the pointer instead of copying the text. The strings outlive their use
      // because this function ends only in exec or _exit.
      putenv(const_cast<char*>(assignment.c_str()));
    }
  }
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only when exec failed. _exit skips the exit handlers and stream buffers copied from
  // the parent, which would otherwise run or print twice; 127 is the shell's status for a command
  // not found.
  _exit(127);
}

// The index counts 32-bit words, so index 4 reads bytes 16 to 19. The caller must have checked the
// size.
std::uint32_t readCard32(const std::vector<char>& bytes, std::size_t index) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + index * 4;
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

// A program that cannot be run is not noticed here: it shows later as exit status 127.
pid_t startProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  const pid_t pid = fork();
  if (pid == 0) execInChild(argv, environment);
  return pid;
}

std::optional<int> waitForExit(pid_t pid, milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // A death by signal is told as a shell tells it: SIGKILL, 9, gives 137.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The deadline is looked at only after waitpid, so even a limit of zero finds a child that has
    // already ended.
    if (done < 0 || Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(5));
  }
}

void stopProcess(pid_t pid) {
  // Zero from waitpid means still running; anything else means it was reaped just now or is no
  // child of ours. Pids of zero and below are turned away because kill would take them as whole
  // groups of processes.
  if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) != 0) return;
  kill(pid, SIGTERM);
  if (!waitForExit(pid, milliseconds(2000))) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

std::optional<std::string> runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                      milliseconds limit) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execInChild(argv, environment);
  }
  // While the parent held this end open, read would never report the end of the output.
  close(out[1]);
  std::string text;
  const auto deadline = Clock::now() + limit;
  char buffer[512];
  for (;;) {
    // The time left is worked out anew for each read, so a command that keeps printing cannot
    // extend its limit.
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    pollfd p{out[0], POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
  const std::optional<int> status = waitForExit(pid, std::max(left, milliseconds(0)));
  if (!status) stopProcess(pid);
  // An empty optional also differs from 0, so this covers running out of time as well as a failing
  // status.
  if (status != 0) return std::nullopt;
  return text;
}

bool programInstalled(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    // For the last folder, end is the length of the text, so start passes it and the loop stops.
    start = end + 1;
  }
  return false;
}

VirtualDisplay::VirtualDisplay(int width, int height) {
  char pattern[] = "/tmp/tallywick-xvfb-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no scratch folder for Xvfb");
  directory_ = pattern;
  // Xvfb writes the display number it found free to this pipe.
  int numbers[2];
  if (pipe(numbers) != 0) throw std::runtime_error("no pipe for Xvfb");
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  server_ = fork();
  if (server_ == 0) {
    close(numbers[0]);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    execInChild({"Xvfb", "-displayfd", std::to_string(numbers[1]), "-screen", "0", screen, "-fbdir", directory_,
                 "-nolisten", "tcp", "-noreset"},
                {});
  }
  close(numbers[1]);
  std::string number;
  pollfd p{numbers[0], POLLIN, 0};
  char c = 0;
  // Ends at the newline, after ten seconds without a byte, or at end of file when the server dies
  // and its end of the pipe closes.
  while (poll(&p, 1, 10000) > 0 && read(numbers[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(numbers[0]);
  if (number.empty()) {
    // A constructor that throws gets no destructor call, so the server and the folder are cleared
    // away here.
    stopProcess(server_);
    std::filesystem::remove_all(directory_);
    throw std::runtime_error("Xvfb did not start");
  }
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  stopServer();
  std::filesystem::remove_all(directory_);
}

void VirtualDisplay::stopServer() {
  stopProcess(server_);
  // With the pid forgotten, a second call does nothing, so the destructor may follow a test that
  // stopped the server itself.
  server_ = -1;
}

std::string displayNobodyServes() {
  std::ifstream unixSockets("/proc/net/unix");
  const std::string listening((std::istreambuf_iterator<char>(unixSockets)), std::istreambuf_iterator<char>());
  for (int number = 199;; ++number) {
    // The newline in the search keeps X199 from matching a longer name such as X1990.
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    // An X server listens on the socket file and on an abstract socket of the same name.
    if (std::filesystem::exists(socket) || listening.find(socket + "\n") != std::string::npos ||
        std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
      continue;
    }
    return ":" + std::to_string(number);
  }
}

bool destroyWindow(const std::string& display, const std::string& id) {
  ::Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  XDestroyWindow(connection, std::stoul(id));
  // Xlib buffers requests; this waits until the server has carried out the destruction.
  XSync(connection, False);
  XCloseDisplay(connection);
  return true;
}

std::optional<Screenshot> readXwd(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::size_t kHeaderWords = 25;
  if (bytes.size() < kHeaderWords * 4) return std::nullopt;
  // The XWD header is big-endian 32-bit words (X11's XWDFileHeader).
  const std::uint32_t headerSize = readCard32(bytes, 0);
  const std::uint32_t width = readCard32(bytes, 4);
  const std::uint32_t height = readCard32(bytes, 5);
  const std::uint32_t byteOrder = readCard32(bytes, 7);
  const std::uint32_t bitsPerPixel = readCard32(bytes, 11);
  const std::uint32_t bytesPerLine = readCard32(bytes, 12);
  const std::uint32_t colourCount = readCard32(bytes, 19);
  // The pixels follow the header and a colour table of 12 bytes an entry: 256 colours put them
  // 3072 bytes past the header.
  const std::size_t start = headerSize + std::size_t{colourCount} * 12;
  if (bitsPerPixel != 32 || bytes.size() < start + std::size_t{bytesPerLine} * height) return std::nullopt;
  Screenshot shot{static_cast<int>(width), static_cast<int>(height), {}};
  shot.pixels.resize(std::size_t{width} * height);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + start;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Rows lie bytesPerLine apart, which may be more than width * 4.
      const unsigned char* p = data + std::size_t{y} * bytesPerLine + x * 4;
      const std::uint32_t value =
          byteOrder == 0 ? (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0])
                         : (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]);
      // Drops the unused top byte: with byte order 0, the bytes AA 55 00 00 become 0x0055AA.
      shot.pixels[std::size_t{y} * width + x] = value & 0xFFFFFF;
    }
  }
  return shot;
}

}  // namespace tallywick::testing
