// The history's CSV both ways, and the child's names it carries: what is
// written, what is read back, and what a file of another kind, a damaged one
// or a hostile one makes of the reading.
#include "history/history_csv.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "console/number_text.hpp"
#include "history/child_name.hpp"
#include "history/sample_answer.hpp"

namespace tallywick {
namespace {

// ---------------------------------------------------------------- names

TEST(ChildName, WhatIsRefused) {
  const struct {
    std::string name;
    bool fine;
  } cases[] = {
      {"Ada", true},
      {"Zoë", true},
      {"Robert'); DROP TABLE sheets;--", true},  // only data
      {"../../etc/passwd", true},                // never part of a path
      {std::string(40, 'x'), true},
      {std::string(41, 'x'), false},
      {[] {
         std::string forty;
         for (int i = 0; i < 40; ++i)
           forty += "\xC3\xA9";  // é, 40 characters in 80 bytes
         return forty;
       }(),
       true},
      {"", false},
      {"\xC3", false},       // cut UTF-8
      {"a\x1b[2Jb", false},  // a terminal command
      {"two\nlines", false},
      {"\xC2\x9B"
       "c",
       false},  // C1 control
      // What would read as an option, or as a formula in a spreadsheet.
      {"-", false},
      {"--practice", false},
      {"=1+1", false},
      {"+SUM(A1)", false},
      {"@SUM(1)", false},
      {"=HYPERLINK(\"http://x\")", false},
      {"\tTab", false},
      {"Ann-Marie", true},
      {"Bo=Bea+1", true},
      {"'=1+1", true},  // a spreadsheet's own text mark first
      // Blank after trimming.
      {" ", false},
      {"   ", false},
      {"\xC2\xA0\xE3\x80\x80", false},  // no-break and ideographic spaces
      {" Ada ", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(childNameProblem(c.name).empty(), c.fine) << c.name;
}

// ---------------------------------------------------------------- CSV

TEST(HistoryCsv, HeaderNamesTheColumns) {
  EXPECT_EQ(historyCsvHeader(),
            "child,started,seed,sheet,largest_sum,problem,first,second,typed,right,seconds,clock_stopped,practice,"
            "score,time,ended\r\n");
}

TEST(HistoryCsv, RowsAreQuotedWhereTheyMustBe) {
  KeptAnswer a = answer("2027-01-02T18:39:41+01:00", 3, 4, 5, "", false);
  a.sheet.child = "Ann \"Bee\", Jr.";
  a.sheet.seed = 68231.5234375;
  a.seconds = 12.25;
  a.sheet.score = 7;
  a.sheet.elapsedSeconds = 45;
  a.sheet.end = SheetEnd::AllJudged;
  EXPECT_EQ(
      historyCsvRow(a),
      "\"Ann \"\"Bee\"\", Jr.\",2027-01-02T18:39:41+01:00,68231.5234375,1,10,3,4,5,,0,12.2,0,0,7,45,all-judged\r\n");
}

TEST(HistoryCsv, WhatIsWrittenReadsBackTheSame) {
  std::vector<KeptAnswer> answers;
  answers.push_back(answer("2027-01-02T18:39:41+01:00", 1, 2, 2, "4", true));
  answers.push_back(answer("2027-01-02T18:39:41+01:00", 2, 8, 2, "1234567", false));
  answers[1].sheet.child = "Zoë, \"the\"\nsecond";
  answers[1].sheet.child = "Zoë, \"the\" second";
  answers[1].sheet.seed = 0.1;
  answers[1].practice = true;
  answers[1].sheet.clockStopped = true;
  answers[1].sheet.score = 1;
  answers[1].sheet.elapsedSeconds = -3;
  answers[1].sheet.end = SheetEnd::Stopped;
  const std::string csv = historyCsv(answers);
  const CsvImport back = parseHistoryCsv(csv);
  EXPECT_TRUE(back.refusal.empty()) << back.refusal;
  EXPECT_EQ(back.skippedCount, 0u);
  ASSERT_EQ(back.answers.size(), 2u);
  EXPECT_EQ(historyCsv(back.answers), csv);
  EXPECT_EQ(back.answers[1].sheet.seed, 0.1);
  EXPECT_EQ(back.answers[1].sheet.end, SheetEnd::Stopped);
  EXPECT_EQ(back.answers[0].sheet.score, std::nullopt);
}

TEST(HistoryCsv, BadRowsAreSkippedLineByLine) {
  const std::string header =
      "child,started,seed,sheet,largest_sum,problem,first,second,typed,right,seconds,clock_stopped\n";
  const std::string good = "Ada,2027-01-02T18:39:41+01:00,1,1,10,1,2,2,4,1,2.5,0\n";
  const struct {
    const char* what;
    std::string row;
    std::string reason;
  } cases[] = {
      {"a column missing", "Ada,2027-01-02T18:39:41+01:00,1,1,10,1,2,2,4,1,2.5\n", "11 fields where the header has 12"},
      {"an addend that is not a number", "Ada,2027-01-02T18:39:41+01:00,1,1,10,1,two,2,4,1,2.5,0\n",
       "first: not a number"},
      {"a problem off the sheet", "Ada,2027-01-02T18:39:41+01:00,1,1,10,13,2,2,4,1,2.5,0\n",
       "problem: not a whole number from 1 to 12"},
      {"a date without its offset", "Ada,2027-01-02T18:39:41,1,1,10,1,2,2,4,1,2.5,0\n",
       "started: not a date and time with its offset"},
      {"a flag that is not 0 or 1", "Ada,2027-01-02T18:39:41+01:00,1,1,10,1,2,2,4,yes,2.5,0\n", "right: not 0 or 1"},
      {"typed text that no child can type", "Ada,2027-01-02T18:39:41+01:00,1,1,10,1,2,2,-4,0,2.5,0\n",
       "typed: not up to seven digits"},
      {"a seed of infinity", "Ada,2027-01-02T18:39:41+01:00,inf,1,10,1,2,2,4,1,2.5,0\n", "seed: not a number"},
      {"an empty name", ",2027-01-02T18:39:41+01:00,1,1,10,1,2,2,4,1,2.5,0\n", "child: a child's name cannot be empty"},
      {"a stray quote", "Ada\"x,2027-01-02T18:39:41+01:00,1,1,10,1,2,2,4,1,2.5,0\n",
       "a quote inside an unquoted field"},
  };
  for (const auto& c : cases) {
    const CsvImport result = parseHistoryCsv(header + good + c.row + good);
    EXPECT_EQ(result.answers.size(), 2u) << c.what;
    EXPECT_EQ(result.skippedCount, 1u) << c.what;
    ASSERT_EQ(result.skipped.size(), 1u) << c.what;
    EXPECT_EQ(result.skipped[0].line, 3u) << c.what;
    EXPECT_EQ(result.skipped[0].reason, c.reason) << c.what;
  }
}

TEST(HistoryCsv, AFileCutShortKeepsWhatCameBefore) {
  const std::string csv =
      "child,started,seed,sheet,largest_sum,problem,first,second,typed,right,seconds,clock_stopped\r\n"
      "Ada,2027-01-02T18:39:41+01:00,1,1,10,1,2,2,4,1,2.5,0\r\n"
      "\"Ada, cut";
  const CsvImport result = parseHistoryCsv(csv);
  EXPECT_EQ(result.answers.size(), 1u);
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_EQ(result.skipped[0].line, 3u);
  EXPECT_EQ(result.skipped[0].reason, "cut short inside a quoted field");
  // And a last line cut in the middle of its fields.
  const CsvImport cut = parseHistoryCsv(csv.substr(0, csv.size() - 9) + "Ada,2027-01-02T18:");
  EXPECT_EQ(cut.answers.size(), 1u);
  EXPECT_EQ(cut.skippedCount, 1u);
}

TEST(HistoryCsv, OtherFilesAreRefusedWhole) {
  const struct {
    const char* what;
    std::string text;
    std::string refusal;
  } cases[] = {
      {"nothing", "", "no header row"},
      {"another program's CSV", "name,score\nAda,12\n", "not a history: the header lacks child, started"},
      {"a header without typed",
       "child,started,seed,sheet,largest_sum,problem,first,second,right,seconds,clock_stopped\n",
       "not a history: the header lacks typed"},
  };
  for (const auto& c : cases) {
    const CsvImport result = parseHistoryCsv(c.text);
    EXPECT_TRUE(result.answers.empty()) << c.what;
    EXPECT_EQ(result.refusal.substr(0, c.refusal.size()), c.refusal) << c.what << ": " << result.refusal;
  }
}

TEST(HistoryCsv, ColumnsInAnotherOrderWithOthersBeside) {
  const std::string csv =
      "\xEF\xBB\xBFnote,typed,right,problem,first,second,seconds,clock_stopped,child,started,seed,sheet,largest_sum\n"
      "\"multi\nline\",13,1,4,6,7,3.5,1,Ada,2027-01-02T18:39:41+01:00,42,2,20\n";
  const CsvImport result = parseHistoryCsv(csv);
  ASSERT_EQ(result.answers.size(), 1u) << (result.skipped.empty() ? result.refusal : result.skipped[0].reason);
  const KeptAnswer& a = result.answers[0];
  EXPECT_EQ(a.typed, "13");
  EXPECT_EQ(a.problem, 4);
  EXPECT_EQ(a.first + a.second, 13);
  EXPECT_TRUE(a.sheet.clockStopped);
  EXPECT_EQ(a.sheet.seed, 42);
  EXPECT_EQ(a.sheet.sheet, 2);
  EXPECT_EQ(a.sheet.largestSum, 20);
  EXPECT_FALSE(a.practice);
}

// A file of 50 MB, mostly rows of another kind: taken row by row, the
// reasons kept few.
TEST(HistoryCsv, FiftyMegabytes) {
  std::string csv = historyCsvHeader();
  const std::string good = historyCsvRow(answer("2027-01-02T18:39:41+01:00", 5, 3, 4, "7", true));
  const std::string bad = "Ada,2027-01-02T18:39:41+01:00,1,1,10,5,three,4,7,1,2.5,0,0,,,\r\n";
  std::size_t goodRows = 0;
  std::size_t badRows = 0;
  for (std::size_t row = 0; csv.size() < 50u * 1024 * 1024; ++row) {
    const bool isBad = row % 3 == 2;
    csv += isBad ? bad : good;
    ++(isBad ? badRows : goodRows);
  }
  const CsvImport result = parseHistoryCsv(csv);
  EXPECT_EQ(result.answers.size(), goodRows);
  EXPECT_EQ(result.skippedCount, badRows);
  EXPECT_EQ(result.skipped.size(), kCsvSkipsKept);
}

// ---------------------------------------------------------------- formulas

bool beginsAsAFormula(std::string_view cell) {
  if (cell.starts_with('"')) cell.remove_prefix(1);
  if (cell.empty() || std::string_view("=+-@\t\r").find(cell.front()) == std::string_view::npos) return false;
  return !numberOfText(cell).has_value();
}

// Every cell of a row, unquoted as a spreadsheet reads them (no cell of ours
// holds a comma but a name, which is quoted then).
std::vector<std::string> cellsOf(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  for (const char c : row) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      cells.push_back(cell);
      cell.clear();
    } else if (c != '\r' && c != '\n') {
      cell += c;
    }
  }
  cells.push_back(cell);
  return cells;
}

TEST(HistoryCsv, NoCellBeginsAsAFormula) {
  const struct {
    const char* what;
    std::string child;
    float first;
    std::int16_t time;
  } cases[] = {
      {"negative numbers stay numbers", "Ada", -4999999, -3},
      {"a name kept before such names were refused", "=HYPERLINK(\"http://x\",\"y\")", 2, 30},
      {"a plus", "+SUM(A1)", 2, 30},
      {"a minus", "-1+2", 2, 30},
      {"an at", "@SUM(1)", 2, 30},
  };
  for (const auto& c : cases) {
    KeptAnswer a = answer("2027-01-02T18:39:41+01:00", 1, c.first, 2, "", false);
    a.sheet.child = c.child;
    a.sheet.elapsedSeconds = c.time;
    a.sheet.score = 0;
    a.sheet.end = SheetEnd::AllJudged;
    const std::string row = historyCsvRow(a);
    for (const std::string& cell : cellsOf(row))
      EXPECT_FALSE(beginsAsAFormula(cell)) << c.what << ": " << cell << " in " << row;
  }
}

// The names a spreadsheet would read as formulas are refused by the reading,
// row by row, with the reason. A name kept before, written with its text
// mark, reads back as a name of its own, mark and all: one a child may have.
TEST(HistoryCsv, FormulaNamesAreSkippedWithTheirReason) {
  const std::string rest = ",2027-01-02T18:39:41+01:00,1,1,10,1,2,2,4,1,2.5,0\n";
  const std::string header =
      "child,started,seed,sheet,largest_sum,problem,first,second,typed,right,seconds,clock_stopped\n";
  for (const char* name : {"=1+1", "+SUM(A1)", "-2", "@SUM(1)", "\"=HYPERLINK(\"\"x\"\")\""}) {
    const CsvImport read = parseHistoryCsv(header + "Ada" + rest + name + rest);
    EXPECT_EQ(read.answers.size(), 1u) << name;
    ASSERT_EQ(read.skipped.size(), 1u) << name;
    EXPECT_EQ(read.skipped[0].line, 3u);
    EXPECT_EQ(read.skipped[0].reason.substr(0, 33), "child: a child's name cannot begi") << name;
  }
  KeptAnswer kept = answer("2027-01-02T18:39:41+01:00", 1, 2, 2, "4", true);
  kept.sheet.child = "=1+1";
  const CsvImport back = parseHistoryCsv(historyCsv({kept}));
  ASSERT_EQ(back.answers.size(), 1u);
  EXPECT_EQ(back.answers[0].sheet.child, "'=1+1");
  EXPECT_EQ(historyCsv(back.answers), historyCsv({kept})) << "and it is written the same again";
}

// ---------------------------------------------------------------- numbers

// Each number is read as the drill could have written it, and written back
// as it was read; any other is refused with its reason.
TEST(HistoryCsv, NumbersOfTheDrillsRangeOnly) {
  const std::string header = historyCsvHeader();
  const auto row = [](std::string largest, std::string first, std::string seconds, std::string time) {
    return "Ada,2027-01-02T18:39:41+01:00,1,1," + largest + ",1," + first + ",2,4,1," + seconds + ",0,0,4," + time +
           ",all-judged\r\n";
  };
  const struct {
    const char* what;
    std::string row;
    std::string reason;  // empty: taken, and written back the same
  } cases[] = {
      {"the least largest sum", row("-4999999", "-4999999", "0.0", "-32768"), ""},
      {"the greatest largest sum", row("9999999", "9999998", "1000000000.0", "32767"), ""},
      {"a largest sum with a fraction", row("7.5", "3", "2.5", "5"), ""},
      {"a largest sum of inf", row("inf", "3", "2.5", "5"), "largest_sum: not a number"},
      {"a largest sum past the drill's", row("1e39", "3", "2.5", "5"),
       "largest_sum: not a number from -4999999 to 9999999"},
      {"a largest sum below the drill's", row("-5000000", "3", "2.5", "5"),
       "largest_sum: not a number from -4999999 to 9999999"},
      {"an addend with a fraction", row("10", "2.5", "2.5", "5"), "first: not a whole number from -4999999 to 9999999"},
      {"an addend past the drill's", row("10", "1e37", "2.5", "5"),
       "first: not a whole number from -4999999 to 9999999"},
      {"seconds of 1e37", row("10", "3", "1e37", "5"), "seconds: not a number of seconds"},
      {"negative seconds", row("10", "3", "-0.1", "5"), "seconds: not a number of seconds"},
      {"an elapsed time of 99999999", row("10", "3", "2.5", "99999999"),
       "time: not a whole number of seconds from -32768 to 32767"},
  };
  for (const auto& c : cases) {
    const CsvImport read = parseHistoryCsv(header + c.row);
    if (c.reason.empty()) {
      ASSERT_EQ(read.answers.size(), 1u) << c.what << ": " << (read.skipped.empty() ? "" : read.skipped[0].reason);
      EXPECT_EQ(historyCsvRow(read.answers[0]), c.row) << c.what;
    } else {
      EXPECT_TRUE(read.answers.empty()) << c.what;
      ASSERT_EQ(read.skipped.size(), 1u) << c.what;
      EXPECT_EQ(read.skipped[0].reason, c.reason) << c.what;
    }
  }
}

// Nothing of a file reaches a terminal or a table as a control byte: every
// column read refuses them, in whatever column they are hidden.
TEST(HistoryCsv, ControlCharactersAreRefusedInEveryColumnRead) {
  const std::vector<std::string> good = {
      "Ada",       "2027-01-02T18:39:41+01:00", "1", "1", "10", "1", "2", "2", "4", "1", "2.5", "0", "0", "4", "5",
      "all-judged"};
  for (std::size_t column = 0; column < good.size(); ++column) {
    for (const char* control : {"\x1b[2J", "\x07", "\t", "\r\n"}) {
      std::vector<std::string> fields = good;
      fields[column] = "\"" + fields[column] + control + "\"";
      std::string row;
      for (const std::string& field : fields)
        row += (row.empty() ? "" : ",") + field;
      const CsvImport read = parseHistoryCsv(historyCsvHeader() + row + "\r\n");
      EXPECT_TRUE(read.answers.empty()) << "column " << column;
      EXPECT_EQ(read.skippedCount, 1u) << "column " << column;
    }
  }
}

// ---------------------------------------------------------------- the reading

// A byte order mark before `child`, whether the header is quoted or not.
TEST(HistoryCsv, AByteOrderMarkBeforeTheHeaderIsPassedOver) {
  const std::string row = historyCsvRow(answer("2027-01-02T18:39:41+01:00", 1, 2, 2, "4", true));
  std::string quotedHeader = historyCsvHeader();
  quotedHeader.replace(0, 5, "\"child\"");
  for (const std::string& header : {historyCsvHeader(), quotedHeader}) {
    const CsvImport read = parseHistoryCsv("\xEF\xBB\xBF" + header + row);
    EXPECT_TRUE(read.refusal.empty()) << read.refusal;
    ASSERT_EQ(read.answers.size(), 1u);
    EXPECT_EQ(read.answers[0].sheet.child, "Ada");
  }
  // Only at the start: a mark before a row is not passed over.
  const CsvImport inside = parseHistoryCsv(historyCsvHeader() + "\xEF\xBB\xBF" + row);
  ASSERT_EQ(inside.answers.size(), 1u);
  EXPECT_EQ(inside.answers[0].sheet.child,
            "\xEF\xBB\xBF"
            "Ada");
}

// Two exports pasted into one file, the first of an older version: each
// header is read as the header from there on, and is no fault.
TEST(HistoryCsv, ARepeatedHeaderIsNoFault) {
  const std::string older =
      "child,started,seed,sheet,largest_sum,problem,first,second,typed,right,seconds,clock_stopped\r\n"
      "Ada,2027-01-02T18:39:41+01:00,1,1,10,1,2,2,4,1,2.5,0\r\n";
  KeptAnswer newer = answer("2027-01-03T18:39:41+01:00", 2, 3, 4, "7", true);
  newer.practice = true;
  const CsvImport read = parseHistoryCsv(older + historyCsv({newer}) + historyCsvHeader());
  EXPECT_EQ(read.skippedCount, 0u) << (read.skipped.empty() ? "" : read.skipped[0].reason);
  ASSERT_EQ(read.answers.size(), 2u);
  EXPECT_EQ(read.answers[0].first, 2);
  EXPECT_TRUE(read.answers[1].practice);
  EXPECT_EQ(read.answers[1].first, 3);
}

// A line longer than any row of ours is refused with its reason, whatever it
// holds, and the reading goes on after it; as the first line, the file is
// refused.
TEST(HistoryCsv, ALineLongerThanAnyRowIsRefused) {
  const std::string good = historyCsvRow(answer("2027-01-02T18:39:41+01:00", 1, 2, 2, "4", true));
  const std::string longName = "\"" + std::string(kCsvLineLimit, 'x') + "\"";
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"a million empty fields", std::string(1000000, ',')},
      {"a name past the limit", longName + good.substr(3)},
      {"a quoted field across lines past the limit", "\"" + std::string(kCsvLineLimit, '\n') + "\"" + good.substr(3)},
  };
  const std::string reason = "longer than any row of a history (more than " + std::to_string(kCsvLineLimit) + " bytes)";
  for (const auto& c : cases) {
    const CsvImport read = parseHistoryCsv(historyCsvHeader() + good + c.line + "\r\n" + good);
    EXPECT_EQ(read.answers.size(), 2u) << c.what;
    ASSERT_EQ(read.skipped.size(), 1u) << c.what;
    EXPECT_EQ(read.skipped[0].line, 3u) << c.what;
    EXPECT_EQ(read.skipped[0].reason, reason) << c.what;
    const CsvImport first = parseHistoryCsv(c.line + "\r\n" + historyCsvHeader() + good);
    EXPECT_FALSE(first.refusal.empty()) << c.what;
    EXPECT_TRUE(first.answers.empty()) << c.what;
  }
  // The longest row an export writes is well within it.
  KeptAnswer widest = answer("2027-01-02T18:39:41-05:30", 12, -4999999, 9999999, "1234567", false);
  widest.sheet.child.clear();
  for (int k = 0; k < 20; ++k)
    widest.sheet.child += "\"\xF0\x9F\x98\x80";  // a quote and a four-byte character, 40 in all
  widest.sheet.seed = -1.2345678901234567e-300;
  widest.sheet.largestSum = -4999999;
  widest.seconds = 999999999.9;
  widest.sheet.score = 12;
  widest.sheet.elapsedSeconds = -32768;
  widest.sheet.end = SheetEnd::AllJudged;
  EXPECT_LT(historyCsvRow(widest).size(), 400u);
  EXPECT_EQ(parseHistoryCsv(historyCsv({widest})).answers.size(), 1u);
}

// Read in pieces of any size, the file gives what it gives read whole.
TEST(HistoryCsv, PiecesOfAnySizeReadAsTheWhole) {
  std::vector<KeptAnswer> answers;
  for (int problem = 1; problem <= 4; ++problem)
    answers.push_back(answer("2027-01-02T18:39:41+01:00", problem, 2, static_cast<float>(problem), "4", true));
  answers[1].sheet.child = "Zoë, \"the\" second";
  const std::string text = "\xEF\xBB\xBF" + historyCsv(answers) + "Ada,\"cut\r\nacross\",x\r\n\"unended";
  const CsvImport whole = parseHistoryCsv(text);
  ASSERT_EQ(whole.answers.size(), 4u);
  ASSERT_EQ(whole.skippedCount, 2u);
  for (std::size_t size = 1; size <= 7; ++size) {
    std::vector<KeptAnswer> taken;
    HistoryCsvReader reader([&taken](KeptAnswer&& a) { taken.push_back(std::move(a)); });
    for (std::size_t at = 0; at < text.size(); at += size)
      reader.read(std::string_view(text).substr(at, size));
    const CsvReading reading = reader.finish();
    EXPECT_EQ(historyCsv(taken), historyCsv(whole.answers)) << "pieces of " << size;
    EXPECT_EQ(reading.taken, 4u);
    ASSERT_EQ(reading.skipped.size(), 2u) << "pieces of " << size;
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(reading.skipped[k].line, whole.skipped[k].line) << "pieces of " << size;
      EXPECT_EQ(reading.skipped[k].reason, whole.skipped[k].reason) << "pieces of " << size;
    }
  }
  // And from a stream, with each row handed over as its line ends.
  std::istringstream in(text);
  std::size_t handed = 0;
  const CsvReading streamed = readHistoryCsv(in, [&handed](KeptAnswer&&) { ++handed; });
  EXPECT_EQ(handed, 4u);
  EXPECT_EQ(streamed.taken, 4u);
  EXPECT_EQ(streamed.skippedCount, 2u);
}

TEST(HistoryCsv, RowCountsSaidInWords) {
  EXPECT_EQ(rowCountText(0), "0 rows");
  EXPECT_EQ(rowCountText(1), "1 row");
  EXPECT_EQ(rowCountText(2), "2 rows");
}

}  // namespace
}  // namespace tallywick
