#include "drill/answer_entry.hpp"

#include <cmath>
#include <string>

#include "clock/elapsed_clock.hpp"
#include "console/pc_keys.hpp"
#include "sheet/problem_cells.hpp"
#include "sheet/sheet_geometry.hpp"

namespace tallywick {

namespace {

// Only the ten digits, Enter and Backspace mean anything here; "0" is the
// one digit whose value does not tell it from a letter.
bool isIgnored(const DrillState& state) {
  return state.lastKey != "0" && state.keyValue < 1 && state.lastKey != key_text::kEnter &&
         state.lastKey != key_text::kBackspace;
}

void judgeCorrect(DrillState& state, Console& console, int p) {
  stopPoint(console);
  eraseHighlight(state, console, p);
  stopPoint(console);
  state.score = state.score + 1;
  stopPoint(console);
  console.locate(kScoreField.row, kScoreField.column);
  stopPoint(console);
  console.printNumber(state.score);
  stopPoint(console);
  console.playMusic(kCorrectTune);
  stopPoint(console);
  markCorrect(state, console, p);
}

void judgeWrong(DrillState& state, Console& console, int p) {
  stopPoint(console);
  eraseHighlight(state, console, p);
  stopPoint(console);
  markWrong(state, console, p);
  stopPoint(console);
  console.playMusic(kWrongTune);
}

// What the history keeps of a judgement: the text as typed, and the time
// since the problem became the one to answer, to a tenth of a second.
void logAnswer(SheetLog& sheetLog, Console& console, int p, const Problem& problem, const std::string& typed,
               bool right, Nanos shownAt) {
  const double tenths = std::round(static_cast<double>((console.steadyTime() - shownAt).count()) / 1e8);
  logJudgement(sheetLog, JudgedAnswer{p, problem.first, problem.second, typed, right, tenths / 10, false});
}

// Backspace: the last digit typed goes, from the screen and from the value.
void eraseLastDigit(DrillState& state, Console& console, int p, int echoStart) {
  stopPoint(console);
  if (state.answerText.empty()) return;
  stopPoint(console);
  blankAnswer(state, console, p, echoStart);
  stopPoint(console);
  state.answerText.pop_back();
  stopPoint(console);
  state.sheet[p].entered = static_cast<float>(textValue(state.answerText));
  stopPoint(console);
  echoAnswer(state, console, p, state.answerText);
}

}  // namespace

void answerProblem(DrillState& state, Console& console) {
  SheetLog none;
  answerProblem(state, console, none);
}

void answerProblem(DrillState& state, Console& console, SheetLog& sheetLog) {
  const int p = static_cast<int>(state.currentProblem);
  Problem& problem = state.sheet[p];
  const Nanos shownAt = console.steadyTime();
  for (;;) {
    stopPoint(console);
    const bool keyWaiting = console.keyPending();
    stopPoint(console);
    if (!keyWaiting) {
      showElapsedTime(state, console);
      continue;
    }
    stopPoint(console);
    state.lastKey = console.readKey();
    stopPoint(console);
    state.keyValue = static_cast<float>(textValue(state.lastKey));
    stopPoint(console);
    if (isIgnored(state)) continue;
    stopPoint(console);
    if (state.lastKey == key_text::kEnter) {
      // Nothing typed leaves `entered` at the unanswered value, so a bare
      // Enter is wrong even when the sum is 0.
      const bool right = problem.entered == problem.sum;
      logAnswer(sheetLog, console, p, problem, state.answerText, right, shownAt);
      if (right) {
        judgeCorrect(state, console, p);
      } else {
        judgeWrong(state, console, p);
      }
      return;
    }
    stopPoint(console);
    const int echoStart =
        static_cast<int>(roundHalfEven(problem.answerColumn)) + 2 - static_cast<int>(state.answerText.size());
    stopPoint(console);
    if (state.lastKey == key_text::kBackspace) {
      eraseLastDigit(state, console, p, echoStart);
      continue;
    }
    stopPoint(console);
    state.answerText += state.lastKey;
    stopPoint(console);
    problem.entered = static_cast<float>(textValue(state.answerText));
    stopPoint(console);
    echoAnswer(state, console, p, state.answerText);
    stopPoint(console);
    if (state.answerText.size() > kMaxAnswerLength) {
      logAnswer(sheetLog, console, p, problem, state.answerText, false, shownAt);
      judgeWrong(state, console, p);
      return;
    }
  }
}

}  // namespace tallywick
