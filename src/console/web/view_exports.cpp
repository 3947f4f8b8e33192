// What the page's views ask of the program's own code (web/views/views.js):
// the history's table, summary and CSV, the merge of an imported CSV, the
// worksheets to print and the pictures of the progress. The page keeps the
// records in IndexedDB and hands them here; everything shown is computed by
// the same C++ as the program's --history, --history-csv, --print and
// --report, so the two cannot tell a child's history differently.
//
// Texts go out as JSON (or CSV) in memory the module allocated, which the
// page reads and hands back to tallywick_views_free.
#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "history/child_name.hpp"
#include "history/history_csv.hpp"
#include "history/history_summary.hpp"
#include "history/merge_answers.hpp"
#include "history/number_text.hpp"
#include "history/records.hpp"
#include "history/sheet_end.hpp"
#include "history/time_stamp.hpp"
#include "mastery/fact_model.hpp"
#include "mastery/mastery_map.hpp"
#include "paper/svg_writer.hpp"
#include "paper/worksheet_layout.hpp"

namespace tallywick {

namespace {

// The page's records of one call: every sheet and answer it has kept, as the
// program's store would return them.
struct ViewRecords {
  std::vector<KeptSheet> sheets;
  std::vector<KeptAnswer> answers;
};

// ------------------------------------------------------------------ JSON

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

std::string jsonString(std::string_view text) {
  std::string out;
  appendJsonString(out, text);
  return out;
}

// A number as JavaScript reads it back exactly; JSON has no infinity.
std::string jsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string jsonBool(bool value) {
  return value ? "true" : "false";
}

// Copies a text into memory the page frees with tallywick_views_free.
char* handedOver(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

std::string errorJson(std::string_view what) {
  return "{\"error\":" + jsonString(what) + "}";
}

ViewRecords& recordsAt(void* handle) {
  return *static_cast<ViewRecords*>(handle);
}

std::vector<KeptAnswer> answersOf(const ViewRecords& records, std::string_view child) {
  std::vector<KeptAnswer> answers;
  for (const KeptAnswer& answer : records.answers) {
    if (answer.child == child) answers.push_back(answer);
  }
  return answers;
}

std::vector<KeptSheet> sheetsOf(const ViewRecords& records, std::string_view child) {
  std::vector<KeptSheet> sheets;
  for (const KeptSheet& sheet : records.sheets) {
    if (sheet.child == child) sheets.push_back(sheet);
  }
  return sheets;
}

// What the table's last column says of a sheet that does not count as a
// whole one: the same marks as the program's table, in words.
std::string sheetNote(const KeptSheet& sheet) {
  std::string note;
  if (sheet.clockStopped) note = "clock stopped";
  if (sheet.end != SheetEnd::AllJudged) {
    if (!note.empty()) note += ", ";
    note += sheet.end == SheetEnd::Running ? "not finished" : "left early";
  }
  return note;
}

std::string sheetRowJson(const KeptSheet& sheet) {
  std::string row = "{\"date\":" + jsonString(dateOfTimeStamp(sheet.started));
  row += ",\"time\":" + jsonString(timeOfTimeStamp(sheet.started));
  row += ",\"largestSum\":" + jsonString(shortestText(sheet.largestSum));
  row += ",\"score\":" + jsonString(sheet.score ? shortestText(*sheet.score) : "");
  row += ",\"seconds\":" + jsonString(sheet.elapsedSeconds ? std::to_string(*sheet.elapsedSeconds) : "");
  row += ",\"note\":" + jsonString(sheetNote(sheet)) + "}";
  return row;
}

std::string termJson(std::string_view term, const std::string& value) {
  return "[" + jsonString(term) + "," + jsonString(value) + "]";
}

std::string summaryJson(const HistorySummary& summary) {
  const auto sheetsAndDays = [](int sheets, int days) {
    return std::to_string(sheets) + (sheets == 1 ? " sheet" : " sheets") + " on " + std::to_string(days) +
           (days == 1 ? " day" : " days");
  };
  std::string missed;
  for (const MissedSum& sum : summary.mostMissed) {
    if (!missed.empty()) missed += ", ";
    missed += shortestText(sum.first) + " + " + shortestText(sum.second) + " (" + std::to_string(sum.wrong) + ")";
  }
  std::string out = "[";
  out += termJson("Last 7 days", sheetsAndDays(summary.sheetsLast7Days, summary.daysLast7Days)) + ",";
  out += termJson("Last 30 days", sheetsAndDays(summary.sheetsLast30Days, summary.daysLast30Days)) + ",";
  out += termJson("Best score", summary.bestScore ? shortestText(*summary.bestScore) + " of 12" : "none yet") + ",";
  out += termJson("Best time", summary.bestTime ? std::to_string(*summary.bestTime) + " seconds" : "none yet") + ",";
  out += termJson("Most often wrong", missed.empty() ? "none" : missed);
  return out + "]";
}

// An answer as the page's store keeps it beside its sheet.
std::string answerJson(const KeptAnswer& answer) {
  std::string out = "{\"problem\":" + std::to_string(answer.problem);
  out += ",\"first\":" + jsonNumber(answer.first);
  out += ",\"second\":" + jsonNumber(answer.second);
  out += ",\"typed\":" + jsonString(answer.typed);
  out += ",\"right\":" + jsonBool(answer.right);
  out += ",\"seconds\":" + jsonNumber(answer.seconds);
  out += ",\"practice\":" + jsonBool(answer.practice) + "}";
  return out;
}

std::string sheetJson(const KeptSheet& sheet) {
  std::string out = "{\"child\":" + jsonString(sheet.child);
  out += ",\"started\":" + jsonString(sheet.started);
  out += ",\"seed\":" + jsonNumber(sheet.seed);
  out += ",\"sheet\":" + std::to_string(sheet.sheet);
  out += ",\"largestSum\":" + jsonNumber(sheet.largestSum);
  out += ",\"score\":" + (sheet.score ? jsonNumber(*sheet.score) : std::string("null"));
  out += ",\"elapsedSeconds\":" + (sheet.elapsedSeconds ? std::to_string(*sheet.elapsedSeconds) : std::string("null"));
  out += ",\"clockStopped\":" + jsonBool(sheet.clockStopped);
  out += ",\"end\":" + jsonString(sheetEndName(sheet.end)) + "}";
  return out;
}

// The sheet an answer belongs to, as the merge tells them apart.
bool sameSheet(const KeptAnswer& answer, const KeptSheet& sheet) {
  return answer.child == sheet.child && answer.started == sheet.started && answer.seed == sheet.seed &&
         answer.sheet == sheet.sheet;
}

// The answers handed in carry their sheet's end too, as the CSV's rows do.
void withSheetEnds(ViewRecords& records) {
  std::map<std::tuple<std::string, std::string, double, int>, const KeptSheet*> sheets;
  for (const KeptSheet& sheet : records.sheets)
    sheets[{sheet.child, sheet.started, sheet.seed, sheet.sheet}] = &sheet;
  for (KeptAnswer& answer : records.answers) {
    const auto found = sheets.find({answer.child, answer.started, answer.seed, answer.sheet});
    if (found == sheets.end()) continue;
    answer.sheetScore = found->second->score;
    answer.sheetSeconds = found->second->elapsedSeconds;
    answer.sheetEnd = found->second->end;
  }
}

std::string factJson(const mastery::FactRecord& record) {
  std::string out = "{\"first\":" + jsonString(mastery::wholeText(record.fact.first));
  out += ",\"second\":" + jsonString(mastery::wholeText(record.fact.second));
  out += ",\"state\":" + jsonString(mastery::stateName(record.state));
  out += ",\"asked\":" + std::to_string(record.asked);
  out += ",\"right\":" + std::to_string(record.right) + "}";
  return out;
}

}  // namespace

}  // namespace tallywick

using namespace tallywick;

extern "C" {

// ------------------------------------------------------------ the records

EMSCRIPTEN_KEEPALIVE void* tallywick_views_records() {
  return new ViewRecords;
}

EMSCRIPTEN_KEEPALIVE void tallywick_views_free_records(void* records) {
  delete static_cast<ViewRecords*>(records);
}

EMSCRIPTEN_KEEPALIVE void tallywick_views_free(char* text) {
  std::free(text);
}

// A sheet: `hasEnd` 0 while its end was never written.
EMSCRIPTEN_KEEPALIVE void tallywick_views_add_sheet(void* records, const char* child, const char* started, double seed,
                                                    int sheet, double largestSum, int hasEnd, double score,
                                                    int elapsedSeconds, int clockStopped, const char* end) {
  KeptSheet kept;
  kept.child = child;
  kept.started = started;
  kept.seed = seed;
  kept.sheet = sheet;
  kept.largestSum = static_cast<float>(largestSum);
  if (hasEnd) {
    kept.score = static_cast<float>(score);
    kept.elapsedSeconds = static_cast<std::int16_t>(elapsedSeconds);
  }
  kept.clockStopped = clockStopped != 0;
  kept.end = sheetEndFromName(end).value_or(SheetEnd::Running);
  recordsAt(records).sheets.push_back(std::move(kept));
}

EMSCRIPTEN_KEEPALIVE void tallywick_views_add_answer(void* records, const char* child, const char* started, double seed,
                                                     int sheet, double largestSum, int problem, double first,
                                                     double second, const char* typed, int right, double seconds,
                                                     int clockStopped, int practice) {
  KeptAnswer kept;
  kept.child = child;
  kept.started = started;
  kept.seed = seed;
  kept.sheet = sheet;
  kept.largestSum = static_cast<float>(largestSum);
  kept.problem = problem;
  kept.first = static_cast<float>(first);
  kept.second = static_cast<float>(second);
  kept.typed = typed;
  kept.right = right != 0;
  kept.seconds = seconds;
  kept.clockStopped = clockStopped != 0;
  kept.practice = practice != 0;
  recordsAt(records).answers.push_back(std::move(kept));
}

// ------------------------------------------------------------ history

// Every kept answer as the program's --history-csv writes it.
EMSCRIPTEN_KEEPALIVE char* tallywick_views_csv(void* records) {
  ViewRecords& kept = recordsAt(records);
  withSheetEnds(kept);
  return handedOver(historyCsv(kept.answers));
}

// The table of a child's sheets and the summary, as --history prints them:
// {"sheets": [{date, time, largestSum, score, seconds, note}], "summary":
// [[term, value]], "none": the sentence for a child without a history}.
// `nowSeconds` is the browser's clock, seconds since 1970 UTC.
EMSCRIPTEN_KEEPALIVE char* tallywick_views_history(void* records, const char* child, double nowSeconds) {
  try {
    ViewRecords& kept = recordsAt(records);
    withSheetEnds(kept);
    const std::vector<KeptSheet> sheets = sheetsOf(kept, child);
    std::string out = "{\"sheets\":[";
    for (std::size_t i = 0; i < sheets.size(); ++i)
      out += (i ? "," : "") + sheetRowJson(sheets[i]);
    out += "],\"summary\":";
    out += summaryJson(summarizeHistory(sheets, answersOf(kept, child), static_cast<std::int64_t>(nowSeconds)));
    out += ",\"none\":" + jsonString(std::string("No sheets are kept for ") + child + " yet.") + "}";
    return handedOver(out);
  } catch (const std::exception& e) {
    return handedOver(errorJson(e.what()));
  }
}

// A CSV from the program or another device, merged with what the page
// keeps: {"sheets": [{sheet, answers}] of what is new, "taken", "skipped",
// "doubles", "bad", "problems": ["line 5: ..."], "refused": why the whole
// file was}. Nothing kept is changed: the page only adds what comes back.
EMSCRIPTEN_KEEPALIVE char* tallywick_views_import(void* records, const char* csv) {
  try {
    ViewRecords& kept = recordsAt(records);
    withSheetEnds(kept);
    const CsvImport imported = parseHistoryCsv(csv);
    if (!imported.refusal.empty()) {
      return handedOver("{\"refused\":" + jsonString(imported.refusal) + "}");
    }
    const std::vector<KeptAnswer> fresh = answersNotKept(kept.answers, imported.answers);
    const std::vector<KeptSheet> sheets = sheetsOfAnswers(fresh);
    std::string out = "{\"sheets\":[";
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      out += (i ? ",{\"sheet\":" : "{\"sheet\":") + sheetJson(sheets[i]) + ",\"answers\":[";
      bool first = true;
      for (const KeptAnswer& answer : fresh) {
        if (!sameSheet(answer, sheets[i])) continue;
        out += (first ? "" : ",") + answerJson(answer);
        first = false;
      }
      out += "]}";
    }
    const std::size_t doubles = imported.answers.size() - fresh.size();
    out += "],\"taken\":" + std::to_string(fresh.size());
    out += ",\"skipped\":" + std::to_string(doubles + imported.skippedCount);
    out += ",\"doubles\":" + std::to_string(doubles);
    out += ",\"bad\":" + std::to_string(imported.skippedCount);
    out += ",\"problems\":[";
    for (std::size_t i = 0; i < imported.skipped.size(); ++i) {
      out += (i ? "," : "") +
             jsonString("line " + std::to_string(imported.skipped[i].line) + ": " + imported.skipped[i].reason);
    }
    return handedOver(out + "]}");
  } catch (const std::exception& e) {
    return handedOver(errorJson(e.what()));
  }
}

// ------------------------------------------------------------ print

// The worksheets and their answer key as the program's --print lays them
// out: {"pages": [SVG], "widthPt", "heightPt"} or {"error"}.
EMSCRIPTEN_KEEPALIVE char* tallywick_views_worksheets(double seed, double largestSum, int firstSheet, int count,
                                                      int letter) {
  try {
    paper::WorksheetRequest request;
    request.seed = seed;
    request.largestSum = static_cast<float>(largestSum);
    request.firstSheet = firstSheet;
    request.sheets = count;
    request.paper = letter ? paper::kLetter : paper::kA4;
    const paper::Document document = paper::layOutWorksheets(request);
    std::string out = "{\"pages\":[";
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
      out += (i ? "," : "") + jsonString(paper::svgOfPage(document.pages[i], document.title));
    }
    out += "],\"widthPt\":" + jsonNumber(request.paper.widthPt);
    out += ",\"heightPt\":" + jsonNumber(request.paper.heightPt) + "}";
    return handedOver(out);
  } catch (const std::exception& e) {
    return handedOver(errorJson(e.what()));
  }
}

// ------------------------------------------------------------ progress

// The mastery map and the progress chart of a child as inline SVG, and the
// map's facts for the table beside it: {"pictures": [SVG], "facts":
// [{first, second, state, asked, right}]}.
EMSCRIPTEN_KEEPALIVE char* tallywick_views_progress(void* records, const char* child) {
  try {
    const ViewRecords& kept = recordsAt(records);
    const std::vector<KeptAnswer> answers = answersOf(kept, child);
    const mastery::MasteryMap map = mastery::masteryMapOf(mastery::masteryOf(answers));
    std::string out = "{\"pictures\":[";
    out += "],\"facts\":[";
    for (std::size_t i = 0; i < map.cells.size(); ++i)
      out += (i ? "," : "") + factJson(map.cells[i]);
    return handedOver(out + "]}");
  } catch (const std::exception& e) {
    return handedOver(errorJson(e.what()));
  }
}

}  // extern "C"
