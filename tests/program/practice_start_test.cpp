// --practice at the start of a drill: what it learns from a real history
// file, and what it says when there is none to learn from.
#include "program/practice_start.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "history/history_store.hpp"
#include "history/kept_records.hpp"
#include "mastery/fact_model.hpp"
#include "mastery/made_up_history.hpp"
#include "support/scratch_folder.hpp"

namespace tallywick {
namespace {

using testing::keptAnswersOf;
using testing::MadeUpSheet;
using testing::ScratchFolder;

// Keeps the made-up answers in the store as the drill keeps them: a sheet's
// row with its first answer, the others on it.
void keepInStore(HistoryStore& store, const std::vector<KeptAnswer>& answers) {
  std::optional<std::int64_t> row;
  std::string open;
  for (const KeptAnswer& answer : answers) {
    const KeptSheet& sheet = answer.sheet;
    if (sheet.started + std::to_string(sheet.sheet) != open) row.reset();
    open = sheet.started + std::to_string(sheet.sheet);
    const SheetStart start{sheet.child, sheet.started, sheet.seed, sheet.sheet, sheet.largestSum};
    row = store.keepAnswer(
        start, row,
        {answer.problem, answer.first, answer.second, answer.typed, answer.right, answer.seconds, answer.practice});
  }
}

const std::vector<MadeUpSheet> kAdasSheets = {
    {{{7, 2, false, 1}, {3, 3, true, 1}, {2, 5, true, 6}}},
    {{{7, 2, true, 1}, {3, 3, true, 1.2}, {4, 4, false, 2}}},
};

// The practice learns from the child's own answers, and from no one else's:
// what it starts with is the summary of exactly those.
TEST(PracticeStart, LearnsFromTheChildsHistory) {
  ScratchFolder folder("practice_start");
  const std::string file = (folder.path / "history.sqlite3").string();
  const std::vector<KeptAnswer> ada = keptAnswersOf(kAdasSheets, "Ada");
  {
    HistoryStore store(file);
    keepInStore(store, ada);
    keepInStore(store, keptAnswersOf({{{{7, 2, true, 1}, {9, 9, false, 1}}}}, "Bo"));
  }
  MemoryAnswerLog kept;
  DrillOptions options;
  options.log = &kept;
  options.child = "Ada";
  const PracticeStart start = startPractice(options, true, file);
  ASSERT_NE(start.run, nullptr);
  EXPECT_EQ(start.endNote, "");
  EXPECT_EQ(options.practice, start.run.get());
  EXPECT_EQ(options.log, start.log.get()) << "the practice stands between the drill and the history";
  EXPECT_EQ(start.run->summaries, mastery::factSummariesOf(ada));
  EXPECT_EQ(start.run->summaries.totals.sheets, 2);
  EXPECT_FALSE(start.run->summaries.facts.contains({9, 9})) << "Bo's miss";
}

struct NothingToLearnCase {
  const char* name;
  bool keepHistory;
  const char* fileText;  // nullptr: no file at all
  bool practises;
  const char* noteBegins;
};

// Without a history the sheets stay ordinary and the note says why; a file
// that cannot be read leaves the practice to learn from this run alone.
TEST(PracticeStart, WithNothingToLearnFrom) {
  const NothingToLearnCase cases[] = {
      {"--no-history", false, nullptr, false, "--practice: with --no-history there is nothing to learn from"},
      {"no file yet", true, nullptr, true, ""},
      {"not a history", true, "a letter, not a database", true, "--practice: the history could not be read ("},
  };
  for (const NothingToLearnCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder("practice_start");
    const std::string file = (folder.path / "history.sqlite3").string();
    if (c.fileText != nullptr) std::ofstream(file) << c.fileText;
    MemoryAnswerLog kept;
    DrillOptions options;
    options.log = &kept;
    const PracticeStart start = startPractice(options, c.keepHistory, file);
    EXPECT_EQ(start.run != nullptr, c.practises);
    EXPECT_EQ(options.practice != nullptr, c.practises);
    EXPECT_EQ(start.endNote.substr(0, std::string(c.noteBegins).size()), c.noteBegins) << start.endNote;
    if (start.run != nullptr) {
      EXPECT_TRUE(start.run->summaries.facts.empty());
      EXPECT_EQ(start.run->summaries.totals.sheets, 0);
    }
  }
}

}  // namespace
}  // namespace tallywick
