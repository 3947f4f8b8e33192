#include "paper/part_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string>

#include "paper/render.hpp"

namespace tallywick::paper {

namespace {

// What the signals' restore removes: the hidden folder and pages 0 to
// `pages` - 1 in it. Written only while the signals are blocked, read only by
// the handler, so it is the one piece of state outside a call; a fixed buffer
// because the handler may not allocate.
struct SignalRestore {
  char folder[PATH_MAX] = {};
  volatile std::sig_atomic_t pages = 0;
  volatile std::sig_atomic_t armed = 0;
};
SignalRestore restore;

constexpr int kRestoredSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction before[std::size(kRestoredSignals)];

// The page's name in the folder, its index in decimal: built without the
// library so that the handler can build it too.
std::size_t pageName(char* out, std::size_t room, const char* folder, long index) {
  std::size_t length = std::strlen(folder);
  if (length + 24 > room) return 0;
  std::memcpy(out, folder, length);
  out[length++] = '/';
  char digits[24];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + index % 10);
    index /= 10;
  } while (index > 0);
  while (count > 0)
    out[length++] = digits[--count];
  out[length] = '\0';
  return length;
}

// Async-signal-safe: unlink, rmdir, signal and raise only. The signal comes
// again once the handler returns, with its own action, so the program ends as
// it would have without the part files.
void removeThePartsAndEnd(int signalNumber) {
  if (restore.armed) {
    char name[PATH_MAX];
    for (long k = 0; k < restore.pages; ++k)
      if (pageName(name, sizeof name, restore.folder, k) > 0) ::unlink(name);
    ::rmdir(restore.folder);
    restore.armed = 0;
  }
  for (std::size_t k = 0; k < std::size(kRestoredSignals); ++k)
    if (kRestoredSignals[k] == signalNumber) ::sigaction(signalNumber, &before[k], nullptr);
  ::raise(signalNumber);
}

// The set's changes to what the handler reads, made with the signals held
// back, so it never sees a half-written name.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signalNumber : kRestoredSignals)
      sigaddset(&held, signalNumber);
    ::sigprocmask(SIG_BLOCK, &held, &saved_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

void arm(const std::filesystem::path& folder) {
  const SignalsHeld held;
  std::strncpy(restore.folder, folder.c_str(), sizeof restore.folder - 1);
  restore.pages = 0;
  restore.armed = 1;
  struct sigaction action {};
  action.sa_handler = &removeThePartsAndEnd;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : kRestoredSignals)
    sigaddset(&action.sa_mask, signalNumber);
  for (std::size_t k = 0; k < std::size(kRestoredSignals); ++k) {
    ::sigaction(kRestoredSignals[k], nullptr, &before[k]);
    // A signal the program was started to ignore stays ignored.
    if (before[k].sa_handler != SIG_IGN) ::sigaction(kRestoredSignals[k], &action, nullptr);
  }
}

void disarm() {
  const SignalsHeld held;
  for (std::size_t k = 0; k < std::size(kRestoredSignals); ++k)
    ::sigaction(kRestoredSignals[k], &before[k], nullptr);
  restore.armed = 0;
  restore.pages = 0;
}

std::filesystem::path pagePath(const std::filesystem::path& folder, std::size_t index) {
  char name[PATH_MAX];
  if (pageName(name, sizeof name, folder.c_str(), static_cast<long>(index)) == 0) return {};
  return name;
}

std::string quoted(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

}  // namespace

PartFiles::PartFiles(std::vector<std::filesystem::path> targets)
    : targets_(std::move(targets)), open_(targets_.size(), -1) {
  if (targets_.empty()) throw WriteError("cannot write a document of no page");
  if (restore.armed) fail("another document is being written");
  for (const std::filesystem::path& target : targets_) {
    std::error_code error;
    if (std::filesystem::is_directory(target, error))
      throw WriteError("cannot write " + quoted(target) + ": it is a folder");
  }
  const std::filesystem::path& first = targets_.front();
  const std::filesystem::path folder = first.has_parent_path() ? first.parent_path() : ".";
  const std::string stem = "." + first.filename().string() + ".part-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
    const std::filesystem::path candidate = folder / (stem + std::to_string(attempt));
    if (candidate.native().size() + 24 > PATH_MAX) fail("its name is too long");
    if (::mkdir(candidate.c_str(), 0700) == 0)
      folder_ = candidate;
    else if (errno != EEXIST)
      fail(std::strerror(errno));
  }
  if (folder_.empty()) fail("no temporary name is free beside it");
  arm(folder_);
}

PartFiles::~PartFiles() {
  for (const int fd : open_)
    if (fd >= 0) ::close(fd);
  if (!committed_) {
    for (std::size_t k = 0; k < targets_.size(); ++k)
      ::unlink(pagePath(folder_, k).c_str());
  }
  ::rmdir(folder_.c_str());
  disarm();
}

int PartFiles::open(std::size_t index) {
  {
    const SignalsHeld held;
    // Counted before the file exists, so the handler never misses it.
    if (static_cast<long>(index) >= restore.pages) restore.pages = static_cast<std::sig_atomic_t>(index + 1);
  }
  // 0666 less the umask: the file's permissions as any new file's.
  const int fd = ::open(pagePath(folder_, index).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail(std::strerror(errno));
  open_[index] = fd;
  return fd;
}

void PartFiles::close(std::size_t index) {
  const int fd = open_[index];
  open_[index] = -1;
  if (::fsync(fd) != 0) {
    const int why = errno;
    ::close(fd);
    fail(std::strerror(why));
  }
  if (::close(fd) != 0) fail(std::strerror(errno));
}

void PartFiles::commit() {
  for (std::size_t k = 0; k < targets_.size(); ++k) {
    if (::rename(pagePath(folder_, k).c_str(), targets_[k].c_str()) != 0) {
      const int why = errno;
      throw WriteError("cannot write " + quoted(targets_[k]) + ": " +
                       (why == EISDIR ? std::string("it is a folder") : std::strerror(why)));
    }
  }
  committed_ = true;
}

void PartFiles::fail(const std::string& why) const {
  throw WriteError("cannot write " + quoted(targets_.front()) + ": " + why);
}

}  // namespace tallywick::paper
