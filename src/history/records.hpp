// What is kept of a run: each sheet and each judged answer, as plain data.
// The drill hands these to an AnswerLog at the moment they happen; the
// stores, the history's readers, the mastery model and the CSV all speak them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallywick {

// How a sheet was left. Running is a sheet whose end was never written (the
// program was killed while it ran). AllJudged whenever all twelve were judged,
// whatever key left the sheet afterwards; otherwise what cut it short: F1 and
// then Space or "/" (Stopped), F1 and then Esc (Esc), Ctrl+C (Break), the
// display closed or a signal (Signal), a run-time error of the drill (Error).
enum class SheetEnd { Running, AllJudged, Esc, Break, Signal, Stopped, Error };

// Told when a sheet's problems are on the screen and its clock starts.
struct SheetStart {
  std::string child;
  // Local date and time with the UTC offset, ISO 8601: 2027-01-02T18:39:41+01:00.
  std::string started;
  double seed = 0;      // the run's seed, as --seed takes it
  int sheetNumber = 1;  // 1 for the run's first sheet
  float largestSum = 0;
};

// How a sheet ended: with its twelfth answer when all were judged, or when
// the sheet is left, however that happens.
struct SheetFinish {
  float score = 0;                  // as the header showed it
  std::int16_t elapsedSeconds = 0;  // as the header showed it
  bool clockStopped = false;        // F1 stopped it
  SheetEnd end = SheetEnd::AllJudged;
};

// Told at each judgement.
struct JudgedAnswer {
  int problem = 1;  // the box, 1 to 12 in reading order
  float first = 0;
  float second = 0;
  std::string typed;  // as typed: empty for a bare Enter, seven keys when the seventh judged it
  bool right = false;
  double seconds = 0;     // from the problem becoming current to its judgement, a tenth's precision
  bool practice = false;  // the problem was put there by the practice of missed facts
};

// One kept sheet, for the history's table and the progress chart.
struct KeptSheet {
  std::string child;
  std::string started;  // ISO 8601 with offset
  double seed = 0;
  int sheet = 1;
  float largestSum = 0;
  std::optional<float> score;  // nothing while the end was never written
  std::optional<std::int16_t> elapsedSeconds;
  bool clockStopped = false;
  SheetEnd end = SheetEnd::Running;
};

// One kept answer and the sheet it was given in: a row of the history's CSV,
// and what the mastery model reads. The sheet travels whole with each of its
// answers, so that a CSV of answers carries the whole history. Oldest first
// wherever a list of them is given.
struct KeptAnswer {
  KeptSheet sheet;
  int problem = 1;
  float first = 0;
  float second = 0;
  std::string typed;
  bool right = false;
  double seconds = 0;
  bool practice = false;
};

}  // namespace tallywick
