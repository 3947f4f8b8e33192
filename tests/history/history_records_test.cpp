// The history's pure readers: time stamps, the merge without doubles, and the
// summary a parent reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/number_text.hpp"
#include "history/history_summary.hpp"
#include "history/merge_answers.hpp"
#include "history/sample_answer.hpp"
#include "history/sheet_end.hpp"
#include "history/sheet_log.hpp"
#include "history/time_stamp.hpp"
#include "support/scoped_environment.hpp"

namespace tallywick {
namespace {

// ---------------------------------------------------------------- time stamps

TEST(TimeStamp, SecondsOfStamps) {
  // Each stamp is paired with its seconds since 1970 in UTC, or with nothing where the reader must
  // refuse the text. The offset is taken off the clock time, so 13:09:41-05:30 and 18:39:41+00:00
  // are both 1798915181.
  const struct {
    const char* stamp;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"1970-01-01T01:00:00+01:00", 0},
      {"2027-01-02T18:39:41+00:00", 1798915181},
      {"2027-01-02T13:09:41-05:30", 1798915181},
      {"2024-02-29T12:00:00Z", 1709208000},
      {"2023-02-29T12:00:00Z", std::nullopt},  // not a leap year
      {"2027-13-02T18:39:41+00:00", std::nullopt},
      {"2027-01-02 18:39:41+00:00", std::nullopt},
      {"2027-01-02T18:39:41", std::nullopt},  // no offset: no moment
      {"2027-01-02T18:39:41+0100", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(secondsOfTimeStamp(c.stamp), c.seconds) << c.stamp;
}

TEST(TimeStamp, DayNumbersAndBack) {
  // Days count from 1970-01-01 as 0, so the day before is -1. The numbers agree with the stamps
  // above: 20820 days of 86400 seconds plus 18:39:41 (67181 seconds) make 1798915181.
  const struct {
    const char* date;
    std::optional<std::int64_t> day;
  } cases[] = {
      {"1970-01-01", 0},
      {"1969-12-31", -1},
      {"2000-03-01", 11017},
      {"2024-02-29", 19782},
      {"2027-01-02", 20820},
      {"0000-03-01", -719468},
      {"9999-12-31", 2932896},
      {"2023-02-29", std::nullopt},
      {"2027-04-31", std::nullopt},
      {"2027-00-10", std::nullopt},
      {"2027-1-02", std::nullopt},
      {"2027/01/02", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayNumber(c.date), c.day) << c.date;
    // Only a date that was read has a day to turn back into text; a refused one holds no value to
    // dereference.
    if (c.day) {
      EXPECT_EQ(dateOfDay(*c.day), c.date);
    }
  }
  // The range runs between the earliest and latest dates of the table. Steps of 997 days, not a
  // whole number of years, land on changing months and days while keeping the loop to 3664 rounds.
  for (std::int64_t day = -719468; day <= 2932896; day += 997)
    EXPECT_EQ(dayNumber(dateOfDay(day)), day) << dateOfDay(day);
}

// In zones with summer time and with half hours too.
TEST(TimeStamp, LocalStampReadsBackAsTheSameMoment) {
  // In these POSIX zone rules the sign counts westwards: CET-1 is +01:00 and NST3:30 is -03:30.
  // Each needs tzset after TZ changes, so that the C library takes up the new zone.
  for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "NST3:30NDT,M3.2.0,M11.1.0"}) {
    const testing::ScopedEnvironment tz("TZ", zone);
    ::tzset();
    // The last moment is noon UTC on 1 July 2024, when the two zones with summer time are an hour
    // ahead: 14:00:00+02:00 and 09:30:00-02:30. The other two moments fall in January, on standard
    // time.
    for (const std::time_t when : {std::time_t{0}, std::time_t{1798915181}, std::time_t{1719835200}}) {
      const std::string stamp = localTimeStamp(when);
      // Ten characters of date, the T, eight of time and six of offset make 25. A stamp ending in
      // Z would have only 20, so UTC too must be written with its offset.
      ASSERT_EQ(stamp.size(), 25u) << stamp;
      EXPECT_EQ(secondsOfTimeStamp(stamp), when) << zone << " " << stamp;
    }
  }
  ::tzset();
}

// ---------------------------------------------------------------- merge

TEST(MergeAnswers, NothingTwiceAndNothingKeptChanged) {
  std::vector<KeptAnswer> kept = {answer("2027-01-02T18:39:41+01:00", 1, 2, 2, "4", true),
                                  answer("2027-01-02T18:39:41+01:00", 2, 8, 2, "9", false)};
  std::vector<KeptAnswer> incoming = kept;
  incoming[1].typed = "10";  // the same answer, changed elsewhere: the kept one stays
  incoming[1].right = true;
  incoming.push_back(answer("2027-01-01T09:00:00+01:00", 1, 1, 1, "2", true));  // an older sheet
  incoming.push_back(incoming.back());                                          // twice in one file
  // This answer and the next differ from a kept one in a single field, the child or the seed.
  // Either is enough to make it another answer, even with the same start and problem.
  KeptAnswer otherChild = answer("2027-01-02T18:39:41+01:00", 1, 2, 2, "4", true);
  otherChild.sheet.child = "Bo";
  incoming.push_back(otherChild);
  KeptAnswer otherSeed = answer("2027-01-02T18:39:41+01:00", 1, 2, 2, "4", true);
  otherSeed.sheet.seed = 2;
  incoming.push_back(otherSeed);

  // Of the six incoming answers two are kept already and one is a repeat within the batch, which
  // leaves three: the older sheet's, Bo's and the one with seed 2. With the two kept, the merge
  // holds five.
  EXPECT_EQ(answersNotKept(kept, incoming).size(), 3u);
  const std::vector<KeptAnswer> merged = mergeAnswers(kept, incoming);
  ASSERT_EQ(merged.size(), 5u);
  EXPECT_EQ(merged[0].sheet.started, "2027-01-01T09:00:00+01:00");  // oldest first
  // Looked up by its fields, not by place: several merged answers share one start, and this test
  // does not fix the order among them.
  const auto kept2 = std::find_if(merged.begin(), merged.end(), [](const KeptAnswer& a) {
    return a.sheet.child == "Ada" && a.sheet.seed == 1 && a.problem == 2;
  });
  ASSERT_NE(kept2, merged.end());
  EXPECT_EQ(kept2->typed, "9");
  // Merging again adds nothing.
  EXPECT_EQ(mergeAnswers(merged, incoming).size(), 5u);
}

// As text 09:30 sorts before 10:00, but 10:00 at +01:00 is 09:00 UTC and so came first. Sorting
// the stamps as strings would fail here.
TEST(MergeAnswers, MomentsOfDifferentZonesSortAsTimePassed) {
  const std::vector<KeptAnswer> merged =
      mergeAnswers({answer("2027-01-02T10:00:00+01:00", 1, 1, 1, "2", true)},
                   {answer("2027-01-02T09:30:00+00:00", 1, 1, 1, "2", true)});  // 10:30 at +01:00
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].sheet.started, "2027-01-02T10:00:00+01:00");
}

// ---------------------------------------------------------------- summary

KeptSheet sheet(std::string started, std::optional<float> score, std::optional<std::int16_t> seconds, SheetEnd end,
                bool stopped = false) {
  // Seed and sheet number keep their defaults, which the expected tables below show as "seed 0,
  // sheet 1".
  KeptSheet s;
  s.child = "Ada";
  s.started = std::move(started);
  s.largestSum = 10;
  s.score = score;
  s.elapsedSeconds = seconds;
  s.end = end;
  s.clockStopped = stopped;
  return s;
}

TEST(HistorySummary, DaysSheetsBestsAndMissedSums) {
  const std::int64_t now = *secondsOfTimeStamp("2027-01-10T12:00:00+00:00");
  // Seen from noon on 10 January, the last four sheets fall within 7 days, on three dates, and the
  // one of 20 December joins them within 30. Sheets left early or still running count there too.
  // The bests have no such window, but pass over a sheet with a stopped clock: the best time is
  // 20, not 10 or 5.
  const std::vector<KeptSheet> sheets = {
      sheet("2026-12-01T10:00:00+00:00", 12, 20, SheetEnd::AllJudged),  // 40 days ago: best time, but old
      sheet("2026-12-20T10:00:00+00:00", 9, 60, SheetEnd::AllJudged),   // 21 days ago
      sheet("2027-01-05T10:00:00+00:00", 11, 50, SheetEnd::AllJudged),
      sheet("2027-01-05T11:00:00+00:00", 12, 10, SheetEnd::AllJudged, true),  // stopped: no record
      sheet("2027-01-09T10:00:00+00:00", 3, 5, SheetEnd::Stopped, true),
      sheet("2027-01-10T11:00:00+00:00", std::nullopt, std::nullopt, SheetEnd::Running),
  };
  std::vector<KeptAnswer> answers;
  // Adds the same wrong answer several times over. The answers share one start and problem number,
  // so the summary has to count them as given and not drop them as doubles.
  const auto wrong = [&answers](float a, float b, int times) {
    for (int i = 0; i < times; ++i)
      answers.push_back(answer("2027-01-05T10:00:00+00:00", 1, a, b, "0", false));
  };
  wrong(7, 5, 3);
  wrong(6, 8, 4);
  wrong(9, 1, 1);
  wrong(3, 3, 2);
  wrong(2, 9, 1);
  wrong(4, 4, 1);
  // A right answer to a sum that was also missed: 7 + 5 must still count three misses.
  answers.push_back(answer("2027-01-05T10:00:00+00:00", 2, 7, 5, "12", true));
  const HistorySummary s = summarizeHistory(sheets, answers, now);
  EXPECT_EQ(s.sheetsLast7Days, 4);
  EXPECT_EQ(s.daysLast7Days, 3);
  EXPECT_EQ(s.sheetsLast30Days, 5);
  EXPECT_EQ(s.daysLast30Days, 4);
  EXPECT_EQ(s.bestScore, 12.0f);
  EXPECT_EQ(s.bestTime, std::int16_t{20});
  // Six different sums were missed and the list stops at five, so one of the three missed once
  // drops out. Which one is left open: only the first three places, whose counts differ, are
  // checked.
  ASSERT_EQ(s.mostMissed.size(), 5u);
  EXPECT_EQ(s.mostMissed[0].first, 6);
  EXPECT_EQ(s.mostMissed[0].wrong, 4);
  EXPECT_EQ(s.mostMissed[1].first, 7);
  EXPECT_EQ(s.mostMissed[1].wrong, 3);
  EXPECT_EQ(s.mostMissed[2].first, 3);
  const std::string text = historySummaryText(s);
  EXPECT_NE(text.find("Last 7 days: 4 sheets on 3 days."), std::string::npos) << text;
  EXPECT_NE(text.find("Best score: 12 of 12.\nBest time: 20 seconds.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Most often wrong: 6 + 8 (4 times), 7 + 5 (3 times), 3 + 3 (2 times)"), std::string::npos)
      << text;
}

TEST(HistorySummary, TableMarksStoppedAndEarlySheets) {
  const std::string table = historyTableText({
      sheet("2027-01-05T10:00:00+01:00", 11, 50, SheetEnd::AllJudged),
      sheet("2027-01-05T11:02:00+01:00", 3, 5, SheetEnd::Stopped, true),
      sheet("2027-01-05T11:30:00+01:00", 2, 9, SheetEnd::Break),
      sheet("2027-01-05T12:00:00+01:00", std::nullopt, std::nullopt, SheetEnd::Running),
  });
  // The times are those of the stamps' own clocks, not converted to UTC or to the reader's zone. A
  // missing score or time shows as a dash, and a stopped clock and an early end are separate marks
  // that can stand together.
  EXPECT_EQ(table,
            "Date        Time   Largest sum  Score  Seconds  Seed and sheet\n"
            "2027-01-05  10:00           10  11/12       50  seed 0, sheet 1\n"
            "2027-01-05  11:02           10   3/12        5  seed 0, sheet 1  clock stopped  left early\n"
            "2027-01-05  11:30           10   2/12        9  seed 0, sheet 1  left early (Ctrl+C)\n"
            "2027-01-05  12:00           10      -        -  seed 0, sheet 1  left early (the program was stopped)\n");
}

// What prints a sheet again (--print --seed S --first-sheet N), and how many
// of its answers the practice chose.
TEST(HistorySummary, ATableLineNamesItsSeedSheetAndPractice) {
  KeptSheet s = sheet("2027-01-05T10:00:00+01:00", 12, 40, SheetEnd::AllJudged);
  // The fraction is 67/128, which a double holds exactly. It must be printed in full, since a
  // rounded seed would be a different one when typed back.
  s.seed = 68231.5234375;
  s.sheet = 3;
  EXPECT_EQ(historyTableLine(s), "2027-01-05  10:00           10  12/12       40  seed 68231.5234375, sheet 3\n");
  EXPECT_EQ(historyTableLine(s, 2),
            "2027-01-05  10:00           10  12/12       40  seed 68231.5234375, sheet 3  2 practised\n");
}

TEST(HistorySummary, NothingToBoastOfYet) {
  const HistorySummary s = summarizeHistory({sheet("2027-01-05T10:00:00+00:00", 3, 5, SheetEnd::Esc, true)}, {},
                                            *secondsOfTimeStamp("2027-01-05T10:00:00+00:00"));
  // The sheet has a score and a time, but it was left with Esc and its clock was stopped, so it
  // counts as a sheet and sets no record. Its start equals now, and that still falls inside both
  // windows.
  EXPECT_FALSE(s.bestScore.has_value());
  EXPECT_EQ(historySummaryText(s),
            "Last 7 days: 1 sheet on 1 day.\n"
            "Last 30 days: 1 sheet on 1 day.\n"
            "Best score: none yet (no sheet done to the end with the clock running).\n"
            "Best time: none yet.\n"
            "Most often wrong: none.\n");
}

// ---------------------------------------------------------------- the drill's side

// Each telling as a line: what it is, and the sheet's end where it carries one.
std::string finishText(const SheetFinish& f) {
  // The end's name comes first and the clock's mark last, so "stopped 1 6 stopped" is a sheet left
  // early with score 1 after 6 seconds, its clock stopped.
  return std::string(sheetEndName(f.end)) + " " + shortestText(f.score) + " " + std::to_string(f.elapsedSeconds) +
         (f.clockStopped ? " stopped" : "");
}

// Writes down the calls it gets, in order, so one comparison catches a telling that is missing,
// doubled or misplaced. A last answer told with its end makes one line, which sets it apart from
// an answer followed by a separate end.
class TellingLog final : public AnswerLog {
 public:
  void sheetStarted(const SheetStart& s) override { events.push_back("start " + std::to_string(s.sheetNumber)); }
  void answerJudged(const JudgedAnswer& a) override { events.push_back("answer " + std::to_string(a.problem)); }
  void sheetEnded(const SheetFinish& f) override { events.push_back("end " + finishText(f)); }
  void lastAnswerJudged(const JudgedAnswer& a, const SheetFinish& f) override {
    events.push_back("answer " + std::to_string(a.problem) + ", " + finishText(f));
  }

  std::vector<std::string> events;
};

JudgedAnswer judged(int problem) {
  JudgedAnswer a;
  a.problem = problem;
  return a;
}

// What the drill tells while a sheet is answered, at its end and as it is
// left: the twelfth answer carries the sheet's end as first shown, and what
// follows changes only whether the clock was stopped.
TEST(SheetLog, TheTwelfthAnswerKeepsTheSheetWhole) {
  using Step = std::function<void(SheetLog&)>;
  // The twelfth judgement cannot be told at once: the score and time that go with it arrive only
  // with the next step, done or left.
  const auto twelve = [](SheetLog& s) {
    for (int p = 1; p <= 12; ++p)
      logJudgement(s, judged(p));
  };
  // The steps run after these makers have returned, so the values are captured by copy; references
  // to the parameters would dangle.
  const auto done = [](float score, std::int16_t seconds, bool stopped) {
    return [=](SheetLog& s) { logSheetDone(s, score, seconds, stopped); };
  };
  // The reason in `cut` reaches the log only when the sheet is unfinished. After twelve answers
  // the end is all-judged even if Esc or a signal closed it.
  const auto left = [](float score, std::int16_t seconds, bool stopped, SheetEnd cut) {
    return [=](SheetLog& s) { logSheetLeft(s, score, seconds, stopped, cut); };
  };
  // The first end given after the twelfth answer fixes score and time. When F1 follows, the second
  // telling still says 30 seconds, though the sheet was left at 41. An unfinished sheet is told
  // only when left, so its time is 6 and not the 5 passed to done.
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> told;  // after the start and the first eleven answers when twelve are judged
  } cases[] = {
      {"the end shown, then Space",
       {twelve, done(12, 30, false), left(12, 30, false, SheetEnd::Stopped)},
       {"answer 12, all-judged 12 30"}},
      {"a key later moves the clock on screen, not the kept time",
       {twelve, done(11, 30, false), done(11, 95, false), left(11, 95, false, SheetEnd::Esc)},
       {"answer 12, all-judged 11 30"}},
      {"F1 at the end takes it out of the records",
       {twelve, done(12, 30, false), left(12, 41, true, SheetEnd::Stopped)},
       {"answer 12, all-judged 12 30", "end all-judged 12 30 stopped"}},
      {"F1 in the last tune: stopped from the start, told once",
       {twelve, done(12, 31, true), left(12, 40, true, SheetEnd::Esc)},
       {"answer 12, all-judged 12 31 stopped"}},
      {"a signal before the end was shown: the header's last time",
       {twelve, left(12, 29, false, SheetEnd::Signal), left(12, 29, false, SheetEnd::Break)},
       {"answer 12, all-judged 12 29"}},
      {"cut short after one answer",
       {[](SheetLog& s) { logJudgement(s, judged(1)); }, done(1, 5, true), left(1, 6, true, SheetEnd::Stopped)},
       {"answer 1", "end stopped 1 6 stopped"}},
  };
  for (const auto& c : cases) {
    TellingLog log;
    SheetLog sheetLog;
    // The sheet log holds a plain pointer, so the telling log is declared before it and outlives
    // it.
    sheetLog.log = &log;
    logSheetStart(sheetLog, 10, "2027-01-05T10:00:00+00:00");
    for (const Step& step : c.steps)
      step(sheetLog);
    logJudgement(sheetLog, judged(1));  // no sheet open: nothing
    std::vector<std::string> expected = {"start 1"};
    // Cases with a full sheet list only what follows the eleventh answer, and the eleven plain
    // lines are put in here. The short case begins with "answer 1", which does not match, and is
    // compared as it stands.
    if (c.told.front().starts_with("answer 12"))
      for (int p = 1; p <= 11; ++p)
        expected.push_back("answer " + std::to_string(p));
    expected.insert(expected.end(), c.told.begin(), c.told.end());
    EXPECT_EQ(log.events, expected) << c.what;
  }
}

}  // namespace
}  // namespace tallywick
