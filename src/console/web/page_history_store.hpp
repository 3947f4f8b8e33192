// The page's history: the same records as the program's store, kept in the
// browser's IndexedDB by the page's script (web/views/history_store.js).
// Each call hands its record over and returns at once; the script writes it
// when the browser gets round to it, so a slow or failing store never holds
// up the drill. When the script cannot keep anything (no IndexedDB in a
// private window, its quota full, the switch "Keep history" off) it drops
// the records and keeps the reason for the History view.
#pragma once

#include <string>

#include "history/answer_log.hpp"

namespace tallywick {

class PageHistoryStore final : public AnswerLog {
 public:
  void sheetStarted(const SheetStart& sheet) override;
  void answerJudged(const JudgedAnswer& answer) override;
  void sheetEnded(const SheetFinish& finish) override;
};

// The child named on the page, read when a drill starts; empty when the page
// names none. (The switch "Keep history" is the script's alone: it holds from
// the moment it is turned, also in the middle of a drill.)
std::string pageChildName();

}  // namespace tallywick
