// The page's history: the same records as the program's store, kept in the
// browser's IndexedDB by the page's script (web/views/history_store.js).
// Each call hands its record over and returns at once; the script writes it
// when the browser gets round to it, so a slow or failing store never holds
// up the drill. When the script cannot keep anything (no IndexedDB in a
// private window, its quota full, the switch "Keep history" off) it drops
// the records and keeps the reason for the History view.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "history/answer_log.hpp"
#include "history/records.hpp"

namespace tallywick {

class PageHistoryStore final : public AnswerLog {
 public:
  void sheetStarted(const SheetStart& sheet) override;
  void answerJudged(const JudgedAnswer& answer) override;
  // The twelfth answer and the sheet's score and time, in one write.
  void lastAnswerJudged(const JudgedAnswer& answer, const SheetFinish& finish) override;
  void sheetEnded(const SheetFinish& finish) override;
};

// The child named on the page, read when a drill starts; empty when the page
// names none. (The switch "Keep history" is the script's alone: it holds from
// the moment it is turned, also in the middle of a drill.)
std::string pageChildName();

// The page's switch "Practise missed sums", read when a drill starts.
bool pagePractice();

// The seed the drill will use, told as the page opens, so that Print can
// print the drill's own sheets before the first of them is on the screen.
void pageSeedChosen(double seed);

// What the page keeps, read back: every sheet, and every answer with its
// sheet's facts, oldest first.
struct PageRecords {
  std::vector<KeptSheet> sheets;
  std::vector<KeptAnswer> answers;
};

// The page's record format, the one description of it: the page's kept
// sheets written as one text by packedSheet in web/views/history_store.js,
// read here. A record a sheet, "S" child started seed sheet largestSum score
// elapsed clockStopped end (score and elapsed empty while the end was never
// written), each followed by a record an answer, "A" problem first second
// typed right seconds practice. Records end at \x1e, fields at \x1f (the
// ASCII separators, which no name or typed key can hold). The text is cut up
// where it lies.
PageRecords pageRecordsOfText(char* text);

// The child's kept answers, oldest first, read from the page's store (the
// drill waits for it, yielding to the browser, 3 s at most); nothing when it
// cannot be read or keeps nothing.
std::optional<std::vector<KeptAnswer>> pageKeptAnswers(const std::string& child);

}  // namespace tallywick
