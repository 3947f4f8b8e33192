#include "console/web/page_history_store.hpp"

#include <emscripten.h>

#include "console/cp437.hpp"
#include "history/sheet_end.hpp"

namespace tallywick {

namespace {

// The script in these is JavaScript, which the C++ formatter would mangle.
// Each call is guarded: whatever the script does, nothing of it may reach the
// drill, which has to run as if there were no history at all.
// clang-format off
EM_JS(void, jsSheetStarted, (const char* child, const char* started, double seed, int sheet, double largestSum), {
  try {
    const store = globalThis.TallywickHistory;
    if (store) store.sheetStarted({ child: UTF8ToString(child), started: UTF8ToString(started), seed, sheet,
                                    largestSum });
  } catch (error) { console.warn('tallywick: history:', error); }
});
EM_JS(void, jsAnswerJudged, (int problem, double first, double second, const char* typed, int right, double seconds,
                             int practice), {
  try {
    const store = globalThis.TallywickHistory;
    if (store) store.answerJudged({ problem, first, second, typed: UTF8ToString(typed), right: right !== 0, seconds,
                                    practice: practice !== 0 });
  } catch (error) { console.warn('tallywick: history:', error); }
});
EM_JS(void, jsSheetEnded, (double score, int elapsedSeconds, int clockStopped, const char* end), {
  try {
    const store = globalThis.TallywickHistory;
    if (store) store.sheetEnded({ score, elapsedSeconds, clockStopped: clockStopped !== 0, end: UTF8ToString(end) });
  } catch (error) { console.warn('tallywick: history:', error); }
});
EM_JS(int, jsChildName, (char* buffer, int size), {
  try {
    const store = globalThis.TallywickHistory;
    const name = store ? store.child() : "";
    stringToUTF8(name, buffer, size);
    return 1;
  } catch (error) { return 0; }
});
// clang-format on

// The typed keys are code page 437 bytes; the store keeps text, so a key
// beyond ASCII is kept as the character the screen showed for it.
std::string typedAsUtf8(const std::string& typed) {
  std::string text;
  for (const char key : typed) {
    const auto byte = static_cast<std::uint8_t>(key);
    if (byte >= 0x20 && byte < 0x7F) {
      text += key;
    } else {
      text += cp437ToUtf8(byte);
    }
  }
  return text;
}

}  // namespace

void PageHistoryStore::sheetStarted(const SheetStart& sheet) {
  jsSheetStarted(sheet.child.c_str(), sheet.started.c_str(), sheet.seed, sheet.sheetNumber, sheet.largestSum);
}

void PageHistoryStore::answerJudged(const JudgedAnswer& answer) {
  jsAnswerJudged(answer.problem, answer.first, answer.second, typedAsUtf8(answer.typed).c_str(), answer.right ? 1 : 0,
                 answer.seconds, answer.practice ? 1 : 0);
}

void PageHistoryStore::sheetEnded(const SheetFinish& finish) {
  jsSheetEnded(finish.score, finish.elapsedSeconds, finish.clockStopped ? 1 : 0,
               std::string(sheetEndName(finish.end)).c_str());
}

std::string pageChildName() {
  // A name is at most 40 characters of up to 4 bytes each.
  char name[4 * 40 + 1] = {};
  if (!jsChildName(name, sizeof name)) return {};
  return name;
}

}  // namespace tallywick
