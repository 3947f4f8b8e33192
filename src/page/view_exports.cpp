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

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/number_text.hpp"
#include "history/history_csv.hpp"
#include "history/history_summary.hpp"
#include "history/merge_answers.hpp"
#include "history/records.hpp"
#include "history/sheet_end.hpp"
#include "history/time_stamp.hpp"
#include "mastery/fact_model.hpp"
#include "mastery/mastery_map.hpp"
#include "page/page_history_store.hpp"
#include "page/view_records.hpp"
#include "paper/report_layout.hpp"
#include "paper/svg_writer.hpp"
#include "paper/worksheet_layout.hpp"
#include "program/drilled_worksheets.hpp"

namespace tallywick {

namespace {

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
  return shortestText(value);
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

const std::string& childOf(const KeptSheet& sheet) {
  return sheet.child;
}
const std::string& childOf(const KeptAnswer& answer) {
  return answer.sheet.child;
}

// The records of one child. The page hands over one child's records for its
// views, so the usual case reads them where they are instead of copying a
// history of years; `copy` holds them otherwise.
template <typename Record>
const std::vector<Record>& onlyChild(const std::vector<Record>& records, std::string_view child,
                                     std::vector<Record>& copy) {
  const auto isChild = [child](const Record& record) { return childOf(record) == child; };
  if (std::all_of(records.begin(), records.end(), isChild)) return records;
  std::copy_if(records.begin(), records.end(), std::back_inserter(copy), isChild);
  return copy;
}

// What the table's last column says of a sheet that does not count as a
// whole one: the same marks as the program's table, in words. A sheet not
// ended is the one on the screen, or one whose tab was closed.
std::string sheetNote(const KeptSheet& sheet) {
  std::string note;
  if (sheet.clockStopped) note = "clock stopped";
  if (sheet.end != SheetEnd::AllJudged) {
    if (!note.empty()) note += ", ";
    note += sheet.end == SheetEnd::Running ? "not ended" : "left early";
  }
  return note;
}

std::string sheetRowJson(const KeptSheet& sheet) {
  std::string row = "{\"date\":" + jsonString(dateOfTimeStamp(sheet.started));
  row += ",\"time\":" + jsonString(timeOfTimeStamp(sheet.started));
  row += ",\"largestSum\":" + jsonString(shortestText(sheet.largestSum));
  // The seed and the sheet's number in its run print the sheet again.
  row += ",\"seed\":" + jsonString(seedText(sheet.seed));
  row += ",\"sheet\":" + jsonString(std::to_string(sheet.sheet));
  row += ",\"score\":" + jsonString(sheet.score ? shortestText(*sheet.score) : "");
  row += ",\"seconds\":" + jsonString(sheet.elapsedSeconds ? std::to_string(*sheet.elapsedSeconds) : "");
  row += ",\"note\":" + jsonString(sheetNote(sheet)) + "}";
  return row;
}

std::string termJson(std::string_view term, const std::string& value) {
  return "[" + jsonString(term) + "," + jsonString(value) + "]";
}

// The same terms and words as the program's --history and the report.
std::string summaryJson(const HistorySummary& summary) {
  std::string out;
  for (const SummaryTerm& term : summaryTerms(summary))
    out += (out.empty() ? "[" : ",") + termJson(term.term, term.value);
  return out + "]";
}

// An answer as the page's store keeps it in its sheet: [problem, first,
// second, typed, right, seconds, practice].
std::string answerJson(const KeptAnswer& answer) {
  std::string out = "[" + std::to_string(answer.problem);
  out += "," + jsonNumber(answer.first);
  out += "," + jsonNumber(answer.second);
  out += "," + jsonString(answer.typed);
  out += "," + jsonBool(answer.right);
  out += "," + jsonNumber(answer.seconds);
  out += "," + jsonBool(answer.practice) + "]";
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
  out += ",\"end\":" + jsonString(sheetEndName(sheet.end));
  return out;  // the answers follow
}

// The sheet an answer belongs to, as the merge tells them apart.
bool sameSheet(const KeptAnswer& answer, const KeptSheet& sheet) {
  return answer.sheet.child == sheet.child && answer.sheet.started == sheet.started &&
         answer.sheet.seed == sheet.seed && answer.sheet.sheet == sheet.sheet;
}

// The states in mastery's words, rules and order, with the sentence that
// says what the rules' thinking time is: the page adds no state or word of
// its own.
std::string statesJson() {
  std::string out = "[";
  for (const mastery::FactState state : mastery::kStatesBestFirst) {
    out += (out.size() > 1 ? "," : "") + std::string("{\"name\":") + jsonString(mastery::stateName(state));
    out += ",\"rule\":" + jsonString(mastery::stateRule(state)) + "}";
  }
  return out + "]";
}

// The sums above the map's grid, band by band: how many facts of each state,
// in the order of the states' list.
std::string bandJson(const mastery::SumBand& band) {
  std::string out = "{\"lowest\":" + jsonString(mastery::wholeText(band.lowestSum));
  out += ",\"highest\":" + jsonString(mastery::wholeText(band.highestSum)) + ",\"counts\":[";
  const char* separator = "";
  for (const mastery::FactState state : mastery::kStatesBestFirst) {
    out += separator + jsonString(mastery::wholeText(band.factsByState[static_cast<std::size_t>(state)]));
    separator = ",";
  }
  return out + "]}";
}

// The sheets listed beside the chart, as the History view lists its latest.
constexpr std::size_t kLatestSheetsListed = 100;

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

// The page's kept sheets in the page's record format (pageRecordsOfText,
// page/page_history_store.hpp). The text is cut up where it lies: the page
// frees it after this call.
EMSCRIPTEN_KEEPALIVE void* tallywick_views_records(char* packed) {
  auto* records = new ViewRecords;
  addToViewRecords(*records, packed);
  return records;
}

// More sheets in the same text, new ones or ones held that have changed
// since: a view after a sheet hands over that sheet alone.
EMSCRIPTEN_KEEPALIVE void tallywick_views_add(void* records, char* packed) {
  addToViewRecords(recordsAt(records), packed);
}

EMSCRIPTEN_KEEPALIVE void tallywick_views_free_records(void* records) {
  delete static_cast<ViewRecords*>(records);
}

EMSCRIPTEN_KEEPALIVE void tallywick_views_free(char* text) {
  std::free(text);
}

// ------------------------------------------------------------ history

// Every kept answer as the program's --history-csv writes it.
EMSCRIPTEN_KEEPALIVE char* tallywick_views_csv(void* records) {
  const PageRecords& kept = recordsAt(records).kept;
  return handedOver(historyCsv(kept.answers));
}

// The table of a child's sheets and the summary, as --history prints them:
// {"sheets": [{date, time, largestSum, score, seconds, note}], "summary":
// [[term, value]], "none": the sentence for a child without a history}.
// `nowSeconds` is the browser's clock, seconds since 1970 UTC.
EMSCRIPTEN_KEEPALIVE char* tallywick_views_history(void* records, const char* child, double nowSeconds) {
  try {
    const PageRecords& kept = recordsAt(records).kept;
    std::vector<KeptSheet> sheetsCopy;
    std::vector<KeptAnswer> answersCopy;
    const std::vector<KeptSheet>& sheets = onlyChild(kept.sheets, child, sheetsCopy);
    const std::vector<KeptAnswer>& answers = onlyChild(kept.answers, child, answersCopy);
    std::string out = "{\"sheets\":[";
    for (std::size_t i = 0; i < sheets.size(); ++i)
      out += (i ? "," : "") + sheetRowJson(sheets[i]);
    out += "],\"summary\":";
    out += summaryJson(summarizeHistory(sheets, answers, static_cast<std::int64_t>(nowSeconds)));
    out += ",\"none\":" + jsonString(std::string("No sheets are kept for ") + child + " yet.") + "}";
    return handedOver(out);
  } catch (const std::exception& e) {
    return handedOver(errorJson(e.what()));
  }
}

// A CSV from the program or another device, merged with what the page
// keeps: {"sheets": [the new sheets, each with its answers], "taken", "skipped",
// "doubles", "bad", "problems": ["line 5: ..."], "refused": why the whole
// file was}. Nothing kept is changed: the page only adds what comes back.
EMSCRIPTEN_KEEPALIVE char* tallywick_views_import(void* records, const char* csv) {
  try {
    const PageRecords& kept = recordsAt(records).kept;
    const CsvImport imported = parseHistoryCsv(csv);
    if (!imported.refusal.empty()) {
      return handedOver("{\"refused\":" + jsonString(imported.refusal) + "}");
    }
    const std::vector<KeptAnswer> fresh = answersNotKept(kept.answers, imported.answers);
    const std::vector<KeptSheet> sheets = sheetsOfAnswers(fresh);
    std::string out = "{\"sheets\":[";
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      out += (i ? "," : "") + sheetJson(sheets[i]) + ",\"answers\":[";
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
// out: {"pages": [SVG], "widthPt", "heightPt"} or {"error"}. `large` is
// --large: bigger digits, half a sheet a page.
EMSCRIPTEN_KEEPALIVE char* tallywick_views_worksheets(double seed, double largestSum, int firstSheet, int count,
                                                      int letter, int large) {
  try {
    paper::WorksheetRequest request;
    request.seed = seed;
    request.largestSum = static_cast<float>(largestSum);
    request.firstSheet = firstSheet;
    request.sheets = count;
    request.paper = letter ? paper::kLetter : paper::kA4;
    request.large = large != 0;
    const paper::Document document = layOutDrilledWorksheets(request);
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
    ViewRecords& held = recordsAt(records);
    const PageRecords& kept = held.kept;
    std::vector<KeptSheet> sheetsCopy;
    std::vector<KeptAnswer> answersCopy;
    // The summaries are the child's when every answer held is: then the map
    // reads them, and no answer.
    const std::vector<KeptAnswer>& answers = onlyChild(kept.answers, child, answersCopy);
    const mastery::Mastery mastery =
        &answers == &kept.answers ? mastery::masteryOfSummaries(summariesOf(held)) : mastery::masteryOf(answers);
    const mastery::MasteryMap map = mastery::masteryMapOf(mastery);
    const paper::Page mapPage = paper::masteryMapPage(mastery);
    const paper::Page chartPage = paper::progressChartPage(onlyChild(kept.sheets, child, sheetsCopy), mapPage.widthPt);
    std::string out = "{\"pictures\":[";
    out += jsonString(paper::svgOfPage(mapPage, std::string("Which sums ") + child + " knows")) + ",";
    out += jsonString(paper::svgOfPage(chartPage, std::string("The sheets of ") + child + " over the days"));
    out += "],\"facts\":[";
    for (std::size_t i = 0; i < map.cells.size(); ++i)
      out += (i ? "," : "") + factJson(map.cells[i]);
    out += "],\"states\":" + statesJson() + ",\"thinkingTime\":" + jsonString(mastery::thinkingTimeRule());
    out += ",\"bands\":[";
    for (std::size_t i = 0; i < map.bands.size(); ++i)
      out += (i ? "," : "") + bandJson(map.bands[i]);
    // The chart's points: each sheet's date, score and seconds, the latest
    // of them as the History view's table shows them.
    const std::vector<KeptSheet>& sheets = onlyChild(kept.sheets, child, sheetsCopy);
    out += "],\"sheetCount\":" + std::to_string(sheets.size()) + ",\"sheets\":[";
    const std::size_t first = sheets.size() > kLatestSheetsListed ? sheets.size() - kLatestSheetsListed : 0;
    for (std::size_t i = first; i < sheets.size(); ++i)
      out += (i > first ? "," : "") + sheetRowJson(sheets[i]);
    return handedOver(out + "]}");
  } catch (const std::exception& e) {
    return handedOver(errorJson(e.what()));
  }
}

}  // extern "C"
