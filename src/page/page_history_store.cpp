#include "page/page_history_store.hpp"

#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "console/cp437.hpp"
#include "history/kept_records.hpp"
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
// `end` is null but for the sheet's twelfth answer, which ends the sheet in
// the same write as its score and time.
EM_JS(void, jsAnswerJudged, (int problem, double first, double second, const char* typed, int right, double seconds,
                             int practice, const char* end, double score, int elapsedSeconds, int clockStopped), {
  try {
    const store = globalThis.TallywickHistory;
    const finish = end ? { score, elapsedSeconds, clockStopped: clockStopped !== 0, end: UTF8ToString(end) } : null;
    if (store) store.answerJudged({ problem, first, second, typed: UTF8ToString(typed), right: right !== 0, seconds,
                                    practice: practice !== 0 }, finish);
  } catch (error) { console.warn('tallywick: history:', error); }
});
EM_JS(void, jsSheetEnded, (double score, int elapsedSeconds, int clockStopped, const char* end), {
  try {
    const store = globalThis.TallywickHistory;
    if (store) store.sheetEnded({ score, elapsedSeconds, clockStopped: clockStopped !== 0, end: UTF8ToString(end) });
  } catch (error) { console.warn('tallywick: history:', error); }
});
EM_JS(void, jsSeedChosen, (double seed), {
  try {
    const store = globalThis.TallywickHistory;
    if (store && store.seedChosen) store.seedChosen(seed);
  } catch (error) { console.warn('tallywick: history:', error); }
});
EM_JS(int, jsPractice, (), {
  try {
    const store = globalThis.TallywickHistory;
    return store && store.practising() ? 1 : 0;
  } catch (error) { return 0; }
});
// The child's sheets as one text in memory the caller frees, or 0 when there
// is nothing to learn from.
EM_ASYNC_JS(char*, jsKeptText, (const char* child), {
  try {
    const store = globalThis.TallywickHistory;
    if (!store || !store.keeping()) return 0;
    // A store that never answers must not keep the drill from its title.
    const late = new Promise((resolve, reject) => setTimeout(() => reject(new Error('no answer in 3 s')), 3000));
    const text = store.packed(await Promise.race([store.read(UTF8ToString(child)), late]));
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    if (copy) stringToUTF8(text, copy, size);
    return copy;
  } catch (error) {
    console.warn('tallywick: history: the practice has no history to learn from:', error);
    return 0;
  }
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

// The fields of one record, cut in place: each separator becomes the end of
// its field, so numbers are read where they stand.
constexpr char kRecordEnd = '\x1e';
constexpr char kFieldEnd = '\x1f';
constexpr std::size_t kMostFields = 10;

struct Fields {
  std::array<char*, kMostFields> at{};
  std::size_t count = 0;
};

// Cuts the record at `text` and returns where the next one starts (or null
// at the end of the text).
char* cutRecord(char* text, Fields& fields) {
  fields.count = 0;
  char* field = text;
  for (char* c = text;; ++c) {
    if (*c == kFieldEnd || *c == kRecordEnd || *c == '\0') {
      const char end = *c;
      *c = '\0';
      if (fields.count < kMostFields) fields.at[fields.count] = field;
      ++fields.count;
      field = c + 1;
      if (end == kRecordEnd) return c + 1;
      if (end == '\0') return nullptr;
    }
  }
}

// Most numbers of a history are short decimals ("7", "1.2"): read as a whole
// number of up to 15 digits over a power of ten, both exact in a double, so
// the one rounding of the division gives the double strtod would. Anything
// longer or in another form goes to strtod.
double numberAt(const char* field) {
  constexpr int kExactDigits = 15;
  constexpr double kPowersOfTen[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* c = field;
  const bool negative = *c == '-';
  if (negative) ++c;
  std::int64_t digits = 0;
  int count = 0;
  int decimals = -1;  // digits after the point, once there is one
  for (; *c != '\0'; ++c) {
    if (*c == '.' && decimals < 0) {
      decimals = 0;
    } else if (*c >= '0' && *c <= '9' && count < kExactDigits) {
      digits = digits * 10 + (*c - '0');
      ++count;
      if (decimals >= 0) ++decimals;
    } else {
      const double value = std::strtod(field, nullptr);
      return std::isfinite(value) ? value : 0;
    }
  }
  if (count == 0) return 0;
  const double value = static_cast<double>(digits) / kPowersOfTen[decimals < 0 ? 0 : decimals];
  return negative ? -value : value;
}

bool flagAt(const char* field) {
  return field[0] == '1' && field[1] == '\0';
}

// `text` is the page's copy, which this cuts up.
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
                 answer.seconds, answer.practice ? 1 : 0, nullptr, 0, 0, 0);
}

void PageHistoryStore::lastAnswerJudged(const JudgedAnswer& answer, const SheetFinish& finish) {
  const std::string end(sheetEndName(finish.end));
  jsAnswerJudged(answer.problem, answer.first, answer.second, typedAsUtf8(answer.typed).c_str(), answer.right ? 1 : 0,
                 answer.seconds, answer.practice ? 1 : 0, end.c_str(), finish.score, finish.elapsedSeconds,
                 finish.clockStopped ? 1 : 0);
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

bool pagePractice() {
  return jsPractice() != 0;
}

void pageSeedChosen(double seed) {
  jsSeedChosen(seed);
}

PageRecords pageRecordsOfText(char* text) {
  PageRecords records;
  std::size_t answers = 0;
  for (const char* c = text; *c != '\0'; ++c)
    answers += *c == kRecordEnd;
  records.answers.reserve(answers + 1);
  std::size_t sheetAt = 0;  // the sheet the answers that follow belong to, plus 1
  Fields field;
  for (char* next = text; next != nullptr && *next != '\0';) {
    next = cutRecord(next, field);
    const std::string_view kind = field.at[0];
    if (kind == "S" && field.count == 10) {
      KeptSheet& kept = records.sheets.emplace_back();
      kept.child = field.at[1];
      kept.started = field.at[2];
      kept.seed = numberAt(field.at[3]);
      kept.sheet = static_cast<int>(numberAt(field.at[4]));
      kept.largestSum = static_cast<float>(numberAt(field.at[5]));
      if (field.at[6][0] != '\0') kept.score = static_cast<float>(numberAt(field.at[6]));
      if (field.at[7][0] != '\0') kept.elapsedSeconds = static_cast<std::int16_t>(numberAt(field.at[7]));
      kept.clockStopped = flagAt(field.at[8]);
      kept.end = sheetEndFromName(field.at[9]).value_or(SheetEnd::Running);
      sheetAt = records.sheets.size();
    } else if (kind == "A" && field.count == 8 && sheetAt != 0) {
      KeptAnswer& kept = records.answers.emplace_back();
      kept.sheet = records.sheets[sheetAt - 1];
      kept.problem = static_cast<int>(numberAt(field.at[1]));
      kept.first = static_cast<float>(numberAt(field.at[2]));
      kept.second = static_cast<float>(numberAt(field.at[3]));
      kept.typed = field.at[4];
      kept.right = flagAt(field.at[5]);
      kept.seconds = numberAt(field.at[6]);
      kept.practice = flagAt(field.at[7]);
    }
  }
  return records;
}

std::optional<std::vector<KeptAnswer>> pageKeptAnswers(const std::string& child) {
  const std::unique_ptr<char, decltype(&std::free)> text(jsKeptText(child.c_str()), &std::free);
  if (!text) return std::nullopt;
  return pageRecordsOfText(text.get()).answers;
}

}  // namespace tallywick
