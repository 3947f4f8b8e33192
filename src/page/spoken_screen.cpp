/*
 * Reads a screen of character cells into a ScreenReading and turns its differences from the
 * previous reading into sentences. readScreen tells sheet, title and blank apart and, for a sheet,
 * collects the boxes, the clock and the bottom row. narrate compares that with the reading kept in
 * Narration, then replaces it, so screens have to be passed in the order they are shown.
 * SpokenScreen holds the Narration between calls and adds the phase's name when it changes.
 */
#include "page/spoken_screen.hpp"

#include <cctype>

#include "sheet/sheet_geometry.hpp"

namespace tallywick {

namespace {

constexpr Glyph kFrameCorner = 201;  // the double-line frame's top left

bool isSheet(const ScreenImage& image) {
  const Cell& corner = image.at(kFrameTop, kFrameLeft);
  return corner.glyph == kFrameCorner && attributeForeground(corner.attribute) == kFrameColour;
}

// Cells of glyph 0 count as empty like spaces, and colours are ignored, so an empty screen with a
// coloured background is still blank.
bool isBlank(const ScreenImage& image) {
  for (const Cell& cell : image.cells) {
    if (cell.glyph != ' ' && cell.glyph != 0) return false;
  }
  return true;
}

// The letters and digits of cells `first` to `last` of a row, everything
// else (frame glyphs, hearts, the highlight's blocks) as spaces, trimmed.
std::string textOf(const ScreenImage& image, int row, int first, int last) {
  std::string text;
  // `last` is included. Each cell gives exactly one character, so a glyph between two words still
  // keeps them apart.
  for (int column = first; column <= last; ++column) {
    const std::uint8_t glyph = image.at(row, column).glyph;
    text += glyph >= 32 && glyph < 127 ? static_cast<char>(glyph) : ' ';
  }
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

std::string trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

bool rowHasGlyph(const ScreenImage& image, int row, int first, int last, Glyph glyph) {
  for (int column = first; column <= last; ++column) {
    if (image.at(row, column).glyph == glyph) return true;
  }
  return false;
}

// A box holds its problem on its second and third rows and the answer with
// its mark on the fifth; a wrong answer's sum stands on the sixth, after
// "its", inside what is left of the highlight's bottom edge.
BoxReading readBox(const ScreenImage& image, int p) {
  const int top = boxTopOf(p);
  const int left = boxLeftOf(p);
  const int right = left + kBoxWidth - 1;
  BoxReading box;
  box.first = textOf(image, top + 1, left + 1, right - 1);
  std::string second = textOf(image, top + 2, left + 1, right - 1);
  // "+ 7" becomes "7": the sign goes first, then the space it leaves in front. problemText says
  // "plus" itself.
  if (!second.empty() && second.front() == '+') second = trimmed(second.substr(1));
  box.second = second;
  const int answerRow = top + 4;
  const std::string answer = textOf(image, answerRow, left + 1, right - 1);
  if (answer.find("wrong") != std::string::npos) {
    box.mark = BoxReading::Mark::Wrong;
    const std::string below = textOf(image, top + kBoxHeight - 1, left, right);
    // Without "its" the sum stays empty, and resultText then says only "wrong".
    const std::size_t its = below.find("its");
    if (its != std::string::npos) box.sum = trimmed(below.substr(its + 3));
  } else if (rowHasGlyph(image, answerRow, left + 1, right - 1, kHeart)) {
    box.mark = BoxReading::Mark::Right;
  }
  return box;
}

// Glyph and colour must both match, and the lowest matching problem number wins.
int highlighted(const ScreenImage& image) {
  for (int p = 1; p <= kProblemsPerSheet; ++p) {
    const Cell& corner = image.at(boxTopOf(p), boxLeftOf(p));
    if (corner.glyph == kFullBlock && attributeForeground(corner.attribute) == kHighlightColour) return p;
  }
  return 0;
}

// The numbers of a text in the order they stand, as written.
std::vector<std::string> numbersIn(const std::string& text) {
  std::vector<std::string> numbers;
  std::string number;
  // The added space ends a number that stands last in the text. A minus counts only at a number's
  // start: "12-5" gives "12" and "5", while "-5" stays whole and a lone "-" is dropped.
  for (const char c : text + ' ') {
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && number.empty())) {
      number += c;
    } else {
      if (!number.empty() && number != "-") numbers.push_back(number);
      number.clear();
    }
  }
  return numbers;
}

std::string problemText(const BoxReading& box) {
  return box.first + " plus " + box.second;
}

std::string resultText(const BoxReading& box) {
  if (box.mark == BoxReading::Mark::Right) return "right";
  return box.sum.empty() ? "wrong" : "wrong, it is " + box.sum;
}

std::string secondsText(const std::string& number) {
  return number + (number == "1" ? " second" : " seconds");
}

// The row of the records holds two numbers, the best score and the best time.
std::string recordsText(const std::string& row) {
  const std::vector<std::string> numbers = numbersIn(row);
  // Any other count means the row is not showing the records; the empty text makes narrate stay
  // silent.
  if (numbers.size() != 2) return {};
  return "Best score " + numbers[0] + ", best time " + secondsText(numbers[1]) + ".";
}

std::string sheetDoneText(const ScreenReading& reading) {
  int right = 0;
  int marked = 0;
  for (const BoxReading& box : reading.boxes) {
    right += box.mark == BoxReading::Mark::Right ? 1 : 0;
    marked += box.mark == BoxReading::Mark::None ? 0 : 1;
  }
  const std::string keys = " Space: new sheet. Slash: largest sum. Escape: end.";
  // The marks decide this, not the clock: a single box without one is enough for the sheet not to
  // count.
  if (marked < kProblemsPerSheet) return "Clock stopped: this sheet does not count." + keys;
  return "Sheet done: " + std::to_string(right) + " right of " + std::to_string(kProblemsPerSheet) + ", in " +
         secondsText(reading.time) + "." + keys;
}

// Compares the addends only. Marks and sums change while a sheet is being answered, and must not
// make it look like a new one.
bool sameProblems(const ScreenReading& a, const ScreenReading& b) {
  for (std::size_t i = 0; i < a.boxes.size(); ++i) {
    if (a.boxes[i].first != b.boxes[i].first || a.boxes[i].second != b.boxes[i].second) return false;
  }
  return true;
}

// A blank screen gives Starting, also after a sheet; `sheetDone` matters only while a sheet is
// shown.
PagePhase phaseOf(const ScreenReading& reading, bool sheetDone) {
  if (reading.kind == ScreenKind::Title) return PagePhase::Title;
  if (reading.kind != ScreenKind::Sheet) return PagePhase::Starting;
  return sheetDone ? PagePhase::SheetDone : PagePhase::Sheet;
}

}  // namespace

ScreenReading readScreen(const ScreenImage& image) {
  ScreenReading reading;
  if (!isSheet(image)) {
    // Whatever is neither framed nor blank is taken for the title. The boxes of such a reading
    // keep their defaults, without marks.
    reading.kind = isBlank(image) ? ScreenKind::Blank : ScreenKind::Title;
    return reading;
  }
  reading.kind = ScreenKind::Sheet;
  reading.current = highlighted(image);
  for (int p = 1; p <= kProblemsPerSheet; ++p)
    reading.boxes[static_cast<std::size_t>(p - 1)] = readBox(image, p);
  const std::vector<std::string> clock = numbersIn(textOf(image, kHeaderRow, kClockField.column, kFrameRight - 1));
  // The clock is the first number in its field; "0" stands in when the field has none, so the text
  // of a finished sheet still has a time.
  reading.time = clock.empty() ? "0" : clock.front();
  reading.bottomRow = textOf(image, kRecordsRow, 1, kScreenColumns);
  // Both conditions are needed: a visible cursor on another row is not the prompt.
  reading.prompting = image.cursorVisible && image.cursorRow == kRecordsRow;
  return reading;
}

const char* pagePhaseName(PagePhase phase) {
  switch (phase) {
    case PagePhase::Starting:
      return "starting";
    case PagePhase::Title:
      return "title";
    case PagePhase::Sheet:
      return "sheet";
    case PagePhase::SheetDone:
      return "sheet-done";
  }
  // Reached only by a value outside the enumerators; with no default case a compiler can warn when
  // a new phase is not handled.
  return "starting";
}

std::vector<std::string> narrate(Narration& narration, const ScreenImage& image, bool sheetDone) {
  const ScreenReading now = readScreen(image);
  // A reference into `narration`, not a copy: narration.last may be overwritten only after all
  // comparisons are done.
  const ScreenReading& before = narration.last;
  std::vector<std::string> said;
  if (now.kind == ScreenKind::Title && before.kind != ScreenKind::Title) {
    said.push_back(
        "Welcome to Tallywick. Press any key to start. A digit typed now is the first digit of the "
        "first answer.");
  }
  if (now.kind == ScreenKind::Sheet) {
    const bool wasSheet = before.kind == ScreenKind::Sheet;
    for (std::size_t i = 0; i < now.boxes.size(); ++i) {
      // After a screen that was no sheet, every mark found counts as new. Between two sheet
      // screens only a step from no mark to a mark is told, so a mark that stays is not repeated.
      const bool newlyMarked =
          now.boxes[i].mark != BoxReading::Mark::None && (!wasSheet || before.boxes[i].mark == BoxReading::Mark::None);
      if (newlyMarked) said.push_back(resultText(now.boxes[i]));
    }
    // While the prompt is open this row belongs to the input, so numbers in it must not be told as
    // records.
    if (now.bottomRow != before.bottomRow && !now.prompting) {
      if (std::string records = recordsText(now.bottomRow); !records.empty()) said.push_back(std::move(records));
    }
    if (now.prompting && !before.prompting) {
      said.push_back("Enter new high value: type the largest sum, then press Enter.");
    }
    // Told only on the change to done; later screens of the same finished sheet add nothing.
    if (sheetDone && !narration.sheetDone) said.push_back(sheetDoneText(now));
    const bool asks = now.current != 0 && !sheetDone;
    // Moving from problem 3 to 4 changes `current`, so problem 4 is read out. A new sheet can
    // highlight the same number as the last screen did, which is why the addends are compared too.
    // Coming back from a finished sheet also asks again, even if nothing else differs.
    const bool askedBefore =
        wasSheet && !narration.sheetDone && before.current == now.current && sameProblems(before, now);
    if (asks && !askedBefore) {
      // `current` counts from 1 and the boxes from 0; `asks` has ruled out 0, which would give an
      // index far outside the array.
      said.push_back(problemText(now.boxes[static_cast<std::size_t>(now.current - 1)]));
    }
  }
  narration.last = now;
  narration.sheetDone = sheetDone;
  narration.phase = phaseOf(now, sheetDone);
  return said;
}

ScreenWords SpokenScreen::shown(const ScreenImage& image, bool sheetDone) {
  // Copied before narrate runs, because narrate overwrites the phase.
  const PagePhase was = narration_.phase;
  ScreenWords words{narrate(narration_, image, sheetDone)};
  if (narration_.phase != was) words.phase = pagePhaseName(narration_.phase);
  return words;
}

}  // namespace tallywick
