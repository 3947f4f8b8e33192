#include "paper/worksheet_layout.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "drill/generate_problems.hpp"

namespace tallywick::paper {

namespace {

// A print-friendly form of the screen's red frame: a darker red, thin lines.
constexpr Colour kFrameRed{0.75, 0.08, 0.08};
constexpr Colour kInk{0, 0, 0};
constexpr Colour kGrey{0.45, 0.45, 0.45};
constexpr double kFrameLinePt = 0.8;
constexpr double kDoubleGapPt = 3;  // between the two lines of a double line
constexpr double kHeaderBandPt = 34;
constexpr double kFootBandPt = 16;
constexpr double kLabelPt = 12;
constexpr double kFootPt = 8;
constexpr double kBoxPaddingPt = 4;
// DejaVu Sans Mono's advance is 1233/2048 of its size; the problems are
// written in character columns, as on the screen.
constexpr double kMonoAdvance = 0.602;
// A rough width of DejaVu Sans at a size, for placing the blank lines after
// the labels; the labels are short, so a generous guess is enough.
constexpr double kSansAdvance = 0.62;

struct Box {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

Rect outline(const Box& box, Colour colour, double width) {
  Rect rect;
  rect.topLeft = {box.left, box.top};
  rect.width = box.right - box.left;
  rect.height = box.bottom - box.top;
  rect.strokeWidth = width;
  rect.stroke = colour;
  return rect;
}

Text text(Point at, std::string content, double size, Face face, Align align, Colour colour = kInk) {
  return Text{at, std::move(content), size, face, align, colour};
}

// A number as the drill writes it, without the sign position's space: the
// space only matters for where the "+" stands, which is counted apart.
std::string digitsOf(float value) {
  std::string t = numberText(value);
  if (!t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

int textLength(float value) {
  return static_cast<int>(numberText(value).size());
}

// Character columns from the left end of the problem's line to its last
// digit: the "+" stands one column before the second addend's sign position,
// and the line is at least as long as the screen's five dashes.
int problemColumns(const Problem& problem) {
  return std::max({5, textLength(problem.first), textLength(problem.second) + 2});
}

struct Grid {
  int columns = 4;
  int rows = 3;
  double digitPt = kDigitPt;
};

// One size of digits for the whole set, so every sheet looks alike: the
// nominal size unless the widest problem needs less to fit its box.
Grid gridFor(const WorksheetRequest& request, int widest) {
  Grid grid;
  double nominal = kDigitPt;
  double smallest = kSmallestDigitPt;
  if (request.large) {
    grid.columns = 2;
    grid.rows = 3;
    nominal = kLargeDigitPt;
    smallest = kSmallestLargeDigitPt;
  }
  const double frameWidth = request.paper.widthPt - 2 * kMarginPt;
  const double boxWidth = frameWidth / grid.columns - 2 * kDoubleGapPt - 2 * kBoxPaddingPt;
  const double fits = boxWidth / (widest * kMonoAdvance);
  grid.digitPt = std::max(smallest, std::min(nominal, fits));
  return grid;
}

void addProblem(Page& page, const Box& box, const Problem& problem, double size, int widest) {
  const double column = kMonoAdvance * size;
  // The problems stand in the middle of their boxes, their last digits in one
  // line down the column of boxes, as the screen's do.
  const double right = (box.left + box.right) / 2 + widest * column / 2;
  const double first = box.top + 1.6 * size;
  const double second = first + 1.25 * size;
  page.shapes.emplace_back(text({right, first}, digitsOf(problem.first), size, Face::Mono, Align::Right));
  const int secondLength = textLength(problem.second);
  page.shapes.emplace_back(text({right - (secondLength + 0.5) * column, second}, "+", size, Face::Mono, Align::Centre));
  page.shapes.emplace_back(text({right, second}, digitsOf(problem.second), size, Face::Mono, Align::Right));
  const double under = second + 0.3 * size;
  page.shapes.emplace_back(Line{{right - problemColumns(problem) * column, under}, {right, under}, 0.06 * size, kInk});
}

// Name, date, score and time, each a label and a line to write on.
void addHeader(Page& page, const Box& band) {
  const double baseline = band.bottom - 11;
  const double left = band.left + 8;
  const double width = band.right - 8 - left;
  struct Field {
    std::string_view label;
    double from;  // where the label starts, as a share of the width
    double to;    // where its line ends
    std::string_view after;
  };
  constexpr Field kFields[] = {
      {"Name", 0, 0.37, ""}, {"Date", 0.40, 0.59, ""}, {"Score", 0.62, 0.74, "of 12"}, {"Time", 0.85, 1, ""}};
  for (const Field& field : kFields) {
    const double x = left + field.from * width;
    page.shapes.emplace_back(text({x, baseline}, std::string(field.label), kLabelPt, Face::Sans, Align::Left));
    const double lineFrom = x + kSansAdvance * kLabelPt * static_cast<double>(field.label.size()) + 10;
    const double lineTo = left + field.to * width;
    page.shapes.emplace_back(Line{{lineFrom, baseline + 2}, {lineTo, baseline + 2}, 0.6, kInk});
    if (!field.after.empty())
      page.shapes.emplace_back(
          text({lineTo + 4, baseline}, std::string(field.after), kLabelPt, Face::Sans, Align::Left));
  }
}

void addFoot(Page& page, const std::string& foot) {
  page.shapes.emplace_back(
      text({page.widthPt - kMarginPt, page.heightPt - kMarginPt}, foot, kFootPt, Face::Sans, Align::Right, kGrey));
}

// The screen's frame as double lines: one outline round everything, and each
// box (and the header band) outlined inside it, so two outlines side by side
// make each inner double line and its crossings stay open, as ╬ does.
Page worksheetPage(const WorksheetRequest& request, const Grid& grid, const ProblemSheet& sheet, int from, int widest,
                   const std::string& foot) {
  Page page;
  page.widthPt = request.paper.widthPt;
  page.heightPt = request.paper.heightPt;
  const Box frame{kMarginPt, kMarginPt, page.widthPt - kMarginPt, page.heightPt - kMarginPt - kFootBandPt};
  const double g = kDoubleGapPt;
  const double halfGap = g / 2;
  page.shapes.emplace_back(outline(frame, kFrameRed, kFrameLinePt));
  const double bandBottom = frame.top + kHeaderBandPt;
  const Box band{frame.left + g, frame.top + g, frame.right - g, bandBottom - halfGap};
  page.shapes.emplace_back(outline(band, kFrameRed, kFrameLinePt));
  addHeader(page, band);

  const double cellWidth = (frame.right - frame.left) / grid.columns;
  const double cellHeight = (frame.bottom - bandBottom) / grid.rows;
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      const double x0 = frame.left + column * cellWidth;
      const double y0 = bandBottom + row * cellHeight;
      const Box box{x0 + (column == 0 ? g : halfGap), y0 + halfGap,
                    x0 + cellWidth - (column == grid.columns - 1 ? g : halfGap),
                    y0 + cellHeight - (row == grid.rows - 1 ? g : halfGap)};
      page.shapes.emplace_back(outline(box, kFrameRed, kFrameLinePt));
      const int k = from + row * grid.columns + column;
      if (k <= kProblemsPerSheet) addProblem(page, box, sheet[k], grid.digitPt, widest);
    }
  }
  addFoot(page, foot);
  return page;
}

// ---------------------------------------------------------------- the answer key

constexpr double kKeyTitlePt = 14;
constexpr double kKeySheetPt = 10;
constexpr double kKeySumPt = 11;
constexpr int kKeyColumns = 2;
constexpr double kKeyBlockPt = 68;

void addKeyBlock(Page& page, const Box& block, int number, const ProblemSheet& sheet) {
  page.shapes.emplace_back(outline(block, kGrey, 0.5));
  page.shapes.emplace_back(text({block.left + 6, block.top + 13}, "Sheet " + std::to_string(number), kKeySheetPt,
                                Face::SansBold, Align::Left));
  const double columnWidth = (block.right - block.left - 12) / 4;
  for (int k = 1; k <= kProblemsPerSheet; ++k) {
    const int row = (k - 1) / 4;
    const int column = (k - 1) % 4;
    const double x = block.left + 6 + (column + 1) * columnWidth;
    const double y = block.top + 29 + row * 14;
    page.shapes.emplace_back(text({x, y}, digitsOf(sheet[k].sum), kKeySumPt, Face::Mono, Align::Right));
  }
}

void addAnswerKey(Document& document, const WorksheetRequest& request, const std::vector<ProblemSheet>& sheets) {
  const double width = request.paper.widthPt - 2 * kMarginPt;
  const double top = kMarginPt + 26;
  const double bottom = request.paper.heightPt - kMarginPt - kFootBandPt;
  const int rows = std::max(1, static_cast<int>((bottom - top) / kKeyBlockPt));
  const int perPage = rows * kKeyColumns;
  const int count = static_cast<int>(sheets.size());
  for (int start = 0; start < count; start += perPage) {
    Page page;
    page.widthPt = request.paper.widthPt;
    page.heightPt = request.paper.heightPt;
    page.shapes.emplace_back(
        text({kMarginPt, kMarginPt + kKeyTitlePt}, "Answers", kKeyTitlePt, Face::SansBold, Align::Left));
    const int end = std::min(count, start + perPage);
    for (int i = start; i < end; ++i) {
      const int slot = i - start;
      const int row = slot / kKeyColumns;
      const int column = slot % kKeyColumns;
      const double left = kMarginPt + column * width / kKeyColumns;
      const double y = top + row * kKeyBlockPt;
      const Box block{left + (column == 0 ? 0 : 6), y, left + width / kKeyColumns - (column == 0 ? 6 : 0),
                      y + kKeyBlockPt - 8};
      addKeyBlock(page, block, request.firstSheet + i, sheets[static_cast<std::size_t>(i)]);
    }
    const int firstNumber = request.firstSheet + start;
    const int lastNumber = request.firstSheet + end - 1;
    std::string foot =
        "seed " + seedText(request.seed) + ", answers to sheet" +
        (firstNumber == lastNumber ? " " + std::to_string(firstNumber)
                                   : "s " + std::to_string(firstNumber) + " to " + std::to_string(lastNumber));
    addFoot(page, foot);
    document.pages.push_back(std::move(page));
  }
}

}  // namespace

std::string sheetFoot(double seed, int sheet) {
  return "seed " + seedText(seed) + ", sheet " + std::to_string(sheet);
}

Document layOutWorksheets(const WorksheetRequest& request) {
  const int first = std::max(1, request.firstSheet);
  std::vector<ProblemSheet> sheets = drillSheets(request.seed, request.largestSum, first - 1 + request.sheets);
  sheets.erase(sheets.begin(), sheets.begin() + (first - 1));
  WorksheetRequest from = request;
  from.firstSheet = first;
  return layOutWorksheets(from, sheets);
}

Document layOutWorksheets(const WorksheetRequest& request, const std::vector<ProblemSheet>& sheets) {
  Document document;
  document.title = "Tallywick worksheets, seed " + seedText(request.seed);
  int widest = 5;
  for (const ProblemSheet& sheet : sheets)
    for (const Problem& problem : sheet.items)
      widest = std::max(widest, problemColumns(problem));
  const Grid grid = gridFor(request, widest);
  const int perPage = grid.columns * grid.rows;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string foot = sheetFoot(request.seed, request.firstSheet + static_cast<int>(i));
    for (int from = 1; from <= kProblemsPerSheet; from += perPage)
      document.pages.push_back(worksheetPage(request, grid, sheets[i], from, widest, foot));
  }
  if (request.answerKey) addAnswerKey(document, request, sheets);
  return document;
}

}  // namespace tallywick::paper
