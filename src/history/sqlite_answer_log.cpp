#include "history/sqlite_answer_log.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

namespace tallywick {

namespace {

// How long the drill's thread waits for another program's lock at a write:
// a moment the child does not see. What it could not write is held.
constexpr std::chrono::milliseconds kDrillLockWait{100};
// How long the end of the run waits for such a lock, at most.
constexpr std::chrono::milliseconds kEndLockWait{4000};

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
      return "another program kept it locked";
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
    : path_(std::move(path)), wait_(kDrillLockWait), noPath_(std::move(whyNoPath)) {}

SqliteAnswerLog::~SqliteAnswerLog() = default;

void SqliteAnswerLog::sheetStarted(const SheetStart& sheet) {
  // Nothing is opened yet: a sheet with no answer leaves nothing behind.
  sheet_ = std::make_shared<Sheet>(Sheet{sheet, std::nullopt});
  sheetHasAnswer_ = false;
}

void SqliteAnswerLog::answerJudged(const JudgedAnswer& answer) {
  if (!sheet_) return;
  sheetHasAnswer_ = true;
  held_.push_back(Held{sheet_, answer, std::nullopt});
  writeHeld();
}

void SqliteAnswerLog::lastAnswerJudged(const JudgedAnswer& answer, const SheetFinish& finish) {
  if (!sheet_) return;
  sheetHasAnswer_ = true;
  held_.push_back(Held{sheet_, answer, finish});
  writeHeld();
}

void SqliteAnswerLog::sheetEnded(const SheetFinish& finish) {
  if (sheet_ && sheetHasAnswer_) {
    held_.push_back(Held{sheet_, std::nullopt, finish});
    writeHeld();
  }
  sheet_.reset();
}

void SqliteAnswerLog::finish() {
  // As the end waits for the tunes: a while, and never for ever.
  const auto giveUp = std::chrono::steady_clock::now() + kEndLockWait;
  wait_ = kDrillLockWait * 5;
  while (!held_.empty() && failure_.empty() && std::chrono::steady_clock::now() < giveUp)
    writeHeld();
  if (!held_.empty() && failure_.empty()) {
    std::size_t answers = 0;
    for (const Held& held : held_)
      answers += held.answer ? 1 : 0;
    failure_ = "another program kept it locked past the end of the drill, so " + std::to_string(answers) +
               (answers == 1 ? " answer was" : " answers were") + " not kept";
  }
}

void SqliteAnswerLog::openStore() {
  store_ = std::make_unique<HistoryStore>(path_, StoreOpening{.create = true, .busyWait = wait_});
}

void SqliteAnswerLog::writeAll() {
  if (!store_) openStore();
  store_->waitForLocks(wait_);
  // The rows of sheets made in this transaction count only once it is
  // committed: a lock that makes it fail leaves every sheet as it was.
  std::vector<std::pair<Sheet*, std::int64_t>> made;
  const auto rowOf = [&made](const Sheet& sheet) -> std::optional<std::int64_t> {
    for (const auto& [which, row] : made)
      if (which == &sheet) return row;
    return sheet.row;
  };
  store_->inOneWrite([&] {
    for (const Held& held : held_) {
      const std::optional<std::int64_t> row = rowOf(*held.sheet);
      if (held.answer) {
        const std::int64_t written = store_->writeAnswer(held.sheet->start, row, *held.answer, held.finish);
        if (!row) made.emplace_back(held.sheet.get(), written);
      } else if (row) {
        store_->writeSheetEnd(*row, *held.finish);
      }
    }
  });
  for (const auto& [sheet, row] : made)
    sheet->row = row;
  held_.clear();
}

void SqliteAnswerLog::moveDamagedAside(const StoreError& error) {
  store_.reset();
  const char* why = error.fault == StoreFault::NotADatabase ? "not-a-database" : "damaged";
  movedTo_ = moveAside(path_, why);
  whatMoved_ = error.fault == StoreFault::NotADatabase ? "was not a history file" : "was damaged";
  if (movedTo_.empty()) throw StoreError(error.fault, reasonText(error) + ", and it could not be moved aside");
  // The sheets' rows stayed in the old file.
  if (sheet_) sheet_->row.reset();
  for (Held& held : held_)
    held.sheet->row.reset();
}

void SqliteAnswerLog::writeHeld() {
  if (!failure_.empty()) {
    held_.clear();
    return;
  }
  if (path_.empty()) {
    failure_ = noPath_.empty() ? "there is no folder for it" : noPath_;
    held_.clear();
    return;
  }
  try {
    try {
      writeAll();
    } catch (const StoreError& error) {
      if ((error.fault != StoreFault::NotADatabase && error.fault != StoreFault::Damaged) || !movedTo_.empty()) throw;
      moveDamagedAside(error);
      writeAll();
    }
  } catch (const StoreError& error) {
    // Held for the next answer, or the end: nothing is lost to a lock.
    if (error.fault == StoreFault::Busy) return;
    failure_ = reasonText(error);
    store_.reset();
    held_.clear();
  } catch (const std::exception& error) {
    failure_ = error.what();
    store_.reset();
    held_.clear();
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
