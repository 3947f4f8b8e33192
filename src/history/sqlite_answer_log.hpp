// The program's answer log: the history in an SQLite file, opened at the
// first judged answer so that starting costs nothing. Whatever fails makes
// it go quiet for the rest of the run and keep the reason; the drill never
// learns of it. A file that is not a database, or is damaged, is moved aside
// under a name that says so and a new one is started.
#pragma once

#include <cstdint>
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

  // The one line for standard error after the drill, without the program's
  // name: that the history was not kept and why, or where a damaged file was
  // moved. Empty when there is nothing to say.
  std::string endNote() const;

 private:
  // Runs `write` on the open store; a damaged file is moved aside once and
  // the write tried again on a new one. False once the log is quiet.
  template <typename Write>
  void attempt(Write&& write);
  void openStore();
  void moveDamagedAside(const StoreError& error);

  std::string path_;
  std::unique_ptr<HistoryStore> store_;
  std::optional<SheetStart> sheet_;
  std::optional<std::int64_t> sheetRow_;
  std::string noPath_;     // why there is no path, said once an answer comes
  std::string failure_;    // why the log went quiet
  std::string movedTo_;    // where a damaged file went
  std::string whatMoved_;  // why it went
};

// Moves `path` (and its WAL and index) to a free name beside it that says
// why; the file is never overwritten or deleted. The new path, or an empty
// text when it could not be moved.
std::string moveAside(const std::string& path, const std::string& why);

}  // namespace tallywick
