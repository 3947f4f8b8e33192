#include "paper/worksheet_layout.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "console/number_text.hpp"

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
constexpr double kPartPt = 10;
constexpr double kBoxPaddingPt = 4;
// The problems are written in character columns, as on the screen, of the
// digits' advance: Andika's is 1200/2048 of its size, DejaVu Sans's (where
// Andika is missing) 1303/2048, and the wider keeps either inside its box.
constexpr double kDigitAdvance = 0.637;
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
  const double fits = boxWidth / (widest * kDigitAdvance);
  grid.digitPt = std::max(smallest, std::min(nominal, fits));
  return grid;
}

void addProblem(Page& page, const Box& box, const Problem& problem, double size, int widest) {
  const double column = kDigitAdvance * size;
  // The problems stand in the middle of their boxes, their last digits in one
  // line down the column of boxes, as the screen's do.
  const double right = (box.left + box.right) / 2 + widest * column / 2;
  const double first = box.top + 1.6 * size;
  const double second = first + 1.25 * size;
  page.shapes.emplace_back(text({right, first}, digitsOf(problem.first), size, Face::Digits, Align::Right));
  const int secondLength = textLength(problem.second);
  page.shapes.emplace_back(
      text({right - (secondLength + 0.5) * column, second}, "+", size, Face::Digits, Align::Centre));
  page.shapes.emplace_back(text({right, second}, digitsOf(problem.second), size, Face::Digits, Align::Right));
  const double under = second + 0.3 * size;
  page.shapes.emplace_back(Line{{right - problemColumns(problem) * column, under}, {right, under}, 0.06 * size, kInk});
}

// Name, date, score and time, each a label and a line to write on; the score
// is out of the problems on this page.
void addHeader(Page& page, const Box& band, int problems) {
  const double baseline = band.bottom - 11;
  const double left = band.left + 8;
  const double width = band.right - 8 - left;
  const std::string outOf = "of " + std::to_string(problems);
  struct Field {
    std::string_view label;
    double from;  // where the label starts, as a share of the width
    double to;    // where its line ends
    std::string_view after;
  };
  const Field fields[] = {
      {"Name", 0, 0.37, ""}, {"Date", 0.40, 0.59, ""}, {"Score", 0.62, 0.74, outOf}, {"Time", 0.85, 1, ""}};
  for (const Field& field : fields) {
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

int pagesPerSheet(const Grid& grid) {
  const int perPage = grid.columns * grid.rows;
  return (kProblemsPerSheet + perPage - 1) / perPage;
}

// Which part of its sheet a page is, where a sheet takes more than one: a
// child who has done part 1 knows a second page belongs to it.
struct SheetPart {
  int number = 1;
  int of = 1;
};

std::string partText(const SheetPart& part) {
  return "part " + std::to_string(part.number) + " of " + std::to_string(part.of);
}

void addPartLabel(Page& page, const SheetPart& part) {
  if (part.of < 2) return;
  page.shapes.emplace_back(
      text({kMarginPt, page.heightPt - kMarginPt}, partText(part), kPartPt, Face::SansBold, Align::Left));
}

void addBoxes(Page& page, const Box& frame, double bandBottom, const Grid& grid,
              const std::function<void(const Box&, int)>& inBox) {
  const double g = kDoubleGapPt;
  const double halfGap = g / 2;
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
      inBox(box, row * grid.columns + column);
    }
  }
}

// The screen's frame as double lines: one outline round everything, and each
// box (and the header band) outlined inside it, so two outlines side by side
// make each inner double line and its crossings stay open, as ╬ does.
Page worksheetPage(const WorksheetRequest& request, const Grid& grid, const ProblemSheet& sheet, const SheetPart& part,
                   int widest, const std::string& foot) {
  Page page;
  page.widthPt = request.paper.widthPt;
  page.heightPt = request.paper.heightPt;
  const Box frame{kMarginPt, kMarginPt, page.widthPt - kMarginPt, page.heightPt - kMarginPt - kFootBandPt};
  const double g = kDoubleGapPt;
  page.shapes.emplace_back(outline(frame, kFrameRed, kFrameLinePt));
  const double bandBottom = frame.top + kHeaderBandPt;
  const Box band{frame.left + g, frame.top + g, frame.right - g, bandBottom - g / 2};
  page.shapes.emplace_back(outline(band, kFrameRed, kFrameLinePt));
  const int perPage = grid.columns * grid.rows;
  const int from = 1 + (part.number - 1) * perPage;
  addHeader(page, band, std::min(perPage, kProblemsPerSheet - from + 1));
  addBoxes(page, frame, bandBottom, grid, [&](const Box& box, int slot) {
    if (from + slot <= kProblemsPerSheet) addProblem(page, box, sheet[from + slot], grid.digitPt, widest);
  });
  addPartLabel(page, part);
  addFoot(page, foot);
  return page;
}

// ---------------------------------------------------------------- the answer key

constexpr double kKeyTitlePt = 14;
constexpr double kKeySheetPt = 10;
constexpr double kKeySumPt = 11;
constexpr double kKeyPartPt = 8;
constexpr int kKeyColumns = 2;
constexpr double kKeyRowPt = 14;

// A sheet's sums in the key as its pages show them: four by three, or with
// large print each half page apart, two by three, under its part's name.
struct KeyShape {
  Grid grid;
  int parts = 1;
  double blockPt = 68;
};

KeyShape keyShapeFor(const Grid& grid) {
  KeyShape shape{grid, pagesPerSheet(grid), 68};
  if (shape.parts > 1) shape.blockPt = 82;
  return shape;
}

void addKeyPart(Page& page, const Box& area, const KeyShape& shape, const ProblemSheet& sheet, int part) {
  double top = area.top;
  if (shape.parts > 1) {
    page.shapes.emplace_back(
        text({area.left, top + kKeyPartPt}, partText({part, shape.parts}), kKeyPartPt, Face::Sans, Align::Left, kGrey));
    top += kKeyRowPt;
  }
  const int perPart = shape.grid.columns * shape.grid.rows;
  const double columnWidth = (area.right - area.left) / shape.grid.columns;
  for (int slot = 0; slot < perPart; ++slot) {
    const int k = (part - 1) * perPart + slot + 1;
    if (k > kProblemsPerSheet) break;
    const double x = area.left + (slot % shape.grid.columns + 1) * columnWidth;
    const double y = top + kKeySumPt + (slot / shape.grid.columns) * kKeyRowPt;
    page.shapes.emplace_back(text({x, y}, digitsOf(sheet[k].sum), kKeySumPt, Face::Digits, Align::Right));
  }
}

void addKeyBlock(Page& page, const Box& block, const KeyShape& shape, int number, const ProblemSheet& sheet) {
  page.shapes.emplace_back(outline(block, kGrey, 0.5));
  page.shapes.emplace_back(text({block.left + 6, block.top + 13}, "Sheet " + std::to_string(number), kKeySheetPt,
                                Face::SansBold, Align::Left));
  const double partWidth = (block.right - block.left - 12) / shape.parts;
  for (int part = 1; part <= shape.parts; ++part) {
    const double left = block.left + 6 + (part - 1) * partWidth;
    const double gap = shape.parts > 1 ? 8 : 0;
    addKeyPart(page, {left + gap, block.top + 18, left + partWidth - gap, block.bottom}, shape, sheet, part);
  }
}

std::string keyFoot(const WorksheetRequest& request, int firstNumber, int lastNumber) {
  return "seed " + seedText(request.seed) + ", answers to sheet" +
         (firstNumber == lastNumber ? " " + std::to_string(firstNumber)
                                    : "s " + std::to_string(firstNumber) + " to " + std::to_string(lastNumber));
}

void addAnswerKey(Document& document, const WorksheetRequest& request, const Grid& grid,
                  const std::vector<ProblemSheet>& sheets) {
  const KeyShape shape = keyShapeFor(grid);
  const double width = request.paper.widthPt - 2 * kMarginPt;
  const double top = kMarginPt + 26;
  const double bottom = request.paper.heightPt - kMarginPt - kFootBandPt;
  const int rows = std::max(1, static_cast<int>((bottom - top) / shape.blockPt));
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
      const int column = slot % kKeyColumns;
      const double left = kMarginPt + column * width / kKeyColumns;
      const double y = top + (slot / kKeyColumns) * shape.blockPt;
      const Box block{left + (column == 0 ? 0 : 6), y, left + width / kKeyColumns - (column == 0 ? 6 : 0),
                      y + shape.blockPt - 8};
      addKeyBlock(page, block, shape, request.firstSheet + i, sheets[static_cast<std::size_t>(i)]);
    }
    addFoot(page, keyFoot(request, request.firstSheet + start, request.firstSheet + end - 1));
    document.pages.push_back(std::move(page));
  }
}

}  // namespace

std::string sheetFoot(double seed, int sheet) {
  return "seed " + seedText(seed) + ", sheet " + std::to_string(sheet);
}

Document layOutWorksheets(const WorksheetRequest& request, const std::vector<ProblemSheet>& sheets) {
  Document document;
  document.title = "Tallywick worksheets, seed " + seedText(request.seed);
  int widest = 5;
  for (const ProblemSheet& sheet : sheets)
    for (const Problem& problem : sheet.items)
      widest = std::max(widest, problemColumns(problem));
  const Grid grid = gridFor(request, widest);
  const int parts = pagesPerSheet(grid);
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string foot = sheetFoot(request.seed, request.firstSheet + static_cast<int>(i));
    for (int part = 1; part <= parts; ++part)
      document.pages.push_back(worksheetPage(request, grid, sheets[i], {part, parts}, widest, foot));
  }
  if (request.answerKey) addAnswerKey(document, request, grid, sheets);
  return document;
}

}  // namespace tallywick::paper
