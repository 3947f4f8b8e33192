#include "history/sqlite_answer_log.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

namespace tallywick {

namespace {

bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// A link is made only where no file stands, so nothing is ever replaced; a
// file system without links gets a rename after the same check.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
  if (errno == EEXIST || exists(to)) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string reasonText(const StoreError& error) {
  switch (error.fault) {
    case StoreFault::NotADatabase:
      return "it is not a history file (" + std::string(error.what()) + ")";
    case StoreFault::Damaged:
      return "it is damaged (" + std::string(error.what()) + ")";
    case StoreFault::Busy:
      // Every wait for a lock, the opening's too, lasts the busy timeout.
      return "another program kept it locked for more than 5 seconds";
    case StoreFault::NotOurs:
      return "it is not tallywick's history file, so it was left as it is (" + std::string(error.what()) + ")";
    case StoreFault::ReadOnly:
      return "it cannot be written (" + std::string(error.what()) + ")";
    case StoreFault::Full:
      return "the disk is full";
    default:
      return error.what();
  }
}

}  // namespace

std::string moveAside(const std::string& path, const std::string& why) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int attempt = 1; attempt <= 100; ++attempt) {
    std::string target = path + "." + why + "-" + stamp;
    if (attempt > 1) target += "-" + std::to_string(attempt);
    if (exists(target) || exists(target + "-wal") || exists(target + "-shm")) continue;
    if (!moveWithoutReplacing(path, target)) {
      if (exists(target)) continue;
      return {};
    }
    // The journal of the old file must not meet the new one: SQLite would
    // replay it there.
    for (const char* suffix : {"-wal", "-shm"})
      if (exists(path + suffix)) moveWithoutReplacing(path + suffix, target + suffix);
    return target;
  }
  return {};
}

SqliteAnswerLog::SqliteAnswerLog(std::string path, std::string whyNoPath)
    : path_(std::move(path)), noPath_(std::move(whyNoPath)) {}

SqliteAnswerLog::~SqliteAnswerLog() = default;

void SqliteAnswerLog::sheetStarted(const SheetStart& sheet) {
  // Nothing is opened yet: a sheet with no answer leaves nothing behind.
  sheet_ = sheet;
  sheetRow_.reset();
}

void SqliteAnswerLog::answerJudged(const JudgedAnswer& answer) {
  if (!sheet_) return;
  attempt([&] { sheetRow_ = store_->keepAnswer(*sheet_, sheetRow_, answer); });
}

void SqliteAnswerLog::lastAnswerJudged(const JudgedAnswer& answer, const SheetFinish& finish) {
  if (!sheet_) return;
  attempt([&] { sheetRow_ = store_->keepAnswer(*sheet_, sheetRow_, answer, finish); });
}

void SqliteAnswerLog::sheetEnded(const SheetFinish& finish) {
  if (sheetRow_) attempt([&] { store_->keepSheetEnd(*sheetRow_, finish); });
  sheet_.reset();
  sheetRow_.reset();
}

void SqliteAnswerLog::openStore() {
  store_ = std::make_unique<HistoryStore>(path_);
}

void SqliteAnswerLog::moveDamagedAside(const StoreError& error) {
  store_.reset();
  const char* why = error.fault == StoreFault::NotADatabase ? "not-a-database" : "damaged";
  movedTo_ = moveAside(path_, why);
  whatMoved_ = error.fault == StoreFault::NotADatabase ? "was not a history file" : "was damaged";
  if (movedTo_.empty()) throw StoreError(error.fault, reasonText(error) + ", and it could not be moved aside");
  // The sheet's row stayed in the old file.
  sheetRow_.reset();
}

template <typename Write>
void SqliteAnswerLog::attempt(Write&& write) {
  if (!failure_.empty()) return;
  if (path_.empty()) {
    failure_ = noPath_.empty() ? "there is no folder for it" : noPath_;
    return;
  }
  try {
    try {
      if (!store_) openStore();
      write();
    } catch (const StoreError& error) {
      if ((error.fault != StoreFault::NotADatabase && error.fault != StoreFault::Damaged) || !movedTo_.empty()) throw;
      moveDamagedAside(error);
      openStore();
      write();
    }
  } catch (const StoreError& error) {
    failure_ = reasonText(error);
    store_.reset();
  } catch (const std::exception& error) {
    failure_ = error.what();
    store_.reset();
  }
}

std::string SqliteAnswerLog::endNote() const {
  const std::string moved = movedTo_.empty() ? "" : "the history file " + whatMoved_ + " and was moved to " + movedTo_;
  if (!failure_.empty()) {
    const std::string where = path_.empty() ? "" : " (" + path_ + ")";
    return "the history was not kept: " + failure_ + where + (moved.empty() ? "" : "; " + moved);
  }
  if (!moved.empty()) return moved + "; a new one was started at " + path_;
  return {};
}

}  // namespace tallywick
