// The program's answer log: the history in an SQLite file, opened at the
// first judged answer so that starting costs nothing. Whatever fails makes
// it go quiet for the rest of the run and keep the reason; the drill never
// learns of it. A file that is not a database, or is damaged, is moved aside
// under a name that says so and a new one is started.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "history/answer_log.hpp"
#include "history/history_store.hpp"

namespace tallywick {

class SqliteAnswerLog final : public AnswerLog {
 public:
  // `path` empty: there is nowhere to keep it, for `whyNoPath`.
  SqliteAnswerLog(std::string path, std::string whyNoPath = {});
  ~SqliteAnswerLog() override;

  void sheetStarted(const SheetStart& sheet) override;
  void answerJudged(const JudgedAnswer& answer) override;
  void sheetEnded(const SheetFinish& finish) override;
  void lastAnswerJudged(const JudgedAnswer& answer, const SheetFinish& finish) override;

  // At the end of the run: what another program's lock held back is
  // written now, waiting for the lock a few seconds at most.
  void finish();

  // The one line for standard error after the drill, without the program's
  // name: that the history was not kept and why, or where a damaged file was
  // moved. Empty when there is nothing to say.
  std::string endNote() const;

  // How many tellings wait to be written.
  std::size_t held() const { return held_.size(); }

 private:
  // A sheet as the store knows it: its row once its first answer is written.
  struct Sheet {
    SheetStart start;
    std::optional<std::int64_t> row;
  };
  // A telling not yet written: an answer (with the sheet's end on the
  // twelfth), or a sheet's end alone.
  struct Held {
    std::shared_ptr<Sheet> sheet;
    std::optional<JudgedAnswer> answer;
    std::optional<SheetFinish> finish;
  };

  // Writes every held telling in one transaction. A lock held elsewhere
  // keeps them held for the next; a damaged file is moved aside once and
  // they go into a new one; any other failure makes the log quiet.
  void writeHeld();
  void writeAll();
  void openStore();
  void moveDamagedAside(const StoreError& error);

  std::string path_;
  std::unique_ptr<HistoryStore> store_;
  std::shared_ptr<Sheet> sheet_;  // the open sheet, if any
  bool sheetHasAnswer_ = false;   // told of an answer: its end is kept too
  std::deque<Held> held_;
  std::chrono::milliseconds wait_;  // for another program's lock, each time
  std::string noPath_;              // why there is no path, said once an answer comes
  std::string failure_;             // why the log went quiet
  std::string movedTo_;             // where a damaged file went
  std::string whatMoved_;           // why it went
};

// Moves `path` (and its WAL and index) to a free name beside it that says
// why; the file is never overwritten or deleted. The new path, or an empty
// text when it could not be moved.
std::string moveAside(const std::string& path, const std::string& why);

}  // namespace tallywick
