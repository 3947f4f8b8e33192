/*
 * Lays out the mastery map, the progress chart, a child's report and the class's report as pages
 * of shapes. Kept histories are first folded into ChildReportData, so both forms of input take the
 * same path. The map and the chart are drawn at an origin of their own, and a child's page shifts
 * them into place while a running y moves down. The class's report ranks the missed facts once,
 * writes its tables through ClassPages, which begins new pages, and then appends a page for each
 * child. Shapes lie in the order they are pushed, later ones on top.
 */
#include "paper/report_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "history/history_summary.hpp"
#include "history/time_stamp.hpp"
#include "mastery/mastery_map.hpp"

namespace tallywick::paper {

namespace {

using mastery::FactState;

// Splits 0xRRGGBB into its three bytes: 0x1f4e9c gives 31, 78 and 156, each divided by 255.
constexpr Colour rgb(int hex) {
  return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

constexpr Colour kInk = rgb(0x000000);
constexpr Colour kGreyInk = rgb(0x595959);  // 7 : 1 on white
constexpr Colour kRule = rgb(0x8c8c8c);
constexpr Colour kGapShade = rgb(0xe6e6e6);
constexpr Colour kRangeShade = rgb(0xcccccc);  // a day's range, behind its mean
constexpr Colour kRowShade = rgb(0xf2f2f2);
constexpr Colour kScoreInk = rgb(0x1f4e9c);  // 8 : 1 on white
constexpr Colour kTimeInk = rgb(0xa34a00);   // 5.8 : 1 on white
constexpr Colour kSumMark = rgb(0x444444);

constexpr double kMarginPt = 40;
constexpr double kLargestCellPt = 20;
constexpr double kGridRoomPt = 260;  // the grid's side at most: 21 cells of 12.4 pt
constexpr double kRowLabelsPt = 22;
constexpr double kGridTopPt = 26;
constexpr double kLegendGapPt = 16;
constexpr double kBandBarPt = 120;

constexpr auto kStates = mastery::kStatesBestFirst;
// The legend's rules, in small type beside the grid.
constexpr std::size_t kRuleColumns = 48;

// Declared ahead because the legend calls it; the definition stands in a later unnamed namespace,
// which within one source is the same namespace as this one.
std::vector<std::string> wrapped(const std::string& text, std::size_t width);

Text textAt(double x, double y, std::string text, double size, Face face = Face::Sans, Align align = Align::Left,
            Colour colour = kInk) {
  return Text{{x, y}, std::move(text), size, face, align, colour};
}

// A filled rectangle with no outline, as strokeWidth stays 0; callers that want an outline set its
// width and colour afterwards.
Rect box(double x, double y, double width, double height, Colour fill, std::string title = {}) {
  Rect r;
  r.topLeft = {x, y};
  r.width = width;
  r.height = height;
  r.filled = true;
  r.fill = fill;
  r.title = std::move(title);
  return r;
}

Line rule(double x1, double y1, double x2, double y2, Colour colour = kRule, double width = 0.5) {
  return Line{{x1, y1}, {x2, y2}, width, colour};
}

// Shapes drawn at the origin, moved to where a page puts them.
struct Shifter {
  double dx;
  double dy;
  // The one overload that returns a moved point. The others change a shape in place through it,
  // one for each alternative of Shape, as std::visit needs. Only positions move: widths, radii and
  // text sizes stay, so nothing is scaled.
  Point operator()(Point p) const { return {p.x + dx, p.y + dy}; }
  void operator()(Line& s) const { s.from = (*this)(s.from), s.to = (*this)(s.to); }
  void operator()(Polyline& s) const {
    for (Point& p : s.points)
      p = (*this)(p);
  }
  void operator()(Rect& s) const { s.topLeft = (*this)(s.topLeft); }
  void operator()(Circle& s) const { s.centre = (*this)(s.centre); }
  void operator()(Text& s) const { s.baseline = (*this)(s.baseline); }
};

void place(std::vector<Shape>& onto, const Page& part, double x, double y) {
  const Shifter shift{x, y};
  // Taken by value, so the shift changes a copy and `part` keeps its own origin.
  for (Shape shape : part.shapes) {
    std::visit(shift, shape);
    onto.push_back(std::move(shape));
  }
}

// Only exactly 1 takes the singular, so none reads as "0 facts".
std::string plural(double n, const char* one, const char* many) {
  return mastery::wholeText(n) + " " + (n == 1 ? one : many);
}

// ------------------------------------------------------------------ the map

void drawCell(std::vector<Shape>& shapes, double x, double y, double side, const mastery::FactRecord& record) {
  const StateLook look = lookOf(record.state);
  // A hair of white between the cells keeps them apart in any colour.
  Rect cell = box(x + 0.5, y + 0.5, side - 1, side - 1, look.fill, mastery::cellText(record));
  // The outline is drawn only where it differs from the fill, which by lookOf is so for RightOnce
  // and NotSeen; the pale cells would have no clear edge without it.
  if (!(look.outline == look.fill)) {
    cell.strokeWidth = 0.6;
    cell.stroke = look.outline;
  }
  shapes.push_back(cell);
  shapes.push_back(textAt(x + side / 2, y + side * 0.7, std::string(1, mastery::stateSign(record.state)), side * 0.6,
                          Face::MonoBold, Align::Centre, look.sign));
}

// Returns the y below its last line, from which drawBands goes on.
double drawLegend(std::vector<Shape>& shapes, double x, double y, const mastery::MasteryMap& map, double limitSeconds) {
  // Counts the cells of the grid only; the facts of larger sums are in the bands. A state that no
  // cell has is still listed, because counts[state] makes a 0 for it.
  std::map<FactState, int> counts;
  for (const mastery::FactRecord& record : map.cells)
    ++counts[record.state];
  constexpr double kSwatch = 13;
  for (const FactState state : kStates) {
    mastery::FactRecord sample;
    sample.state = state;
    const StateLook look = lookOf(state);
    Rect swatch = box(x, y, kSwatch, kSwatch, look.fill);
    if (!(look.outline == look.fill)) {
      swatch.strokeWidth = 0.6;
      swatch.stroke = look.outline;
    }
    shapes.push_back(swatch);
    shapes.push_back(textAt(x + kSwatch / 2, y + kSwatch * 0.75, std::string(1, mastery::stateSign(state)), 9,
                            Face::MonoBold, Align::Centre, look.sign));
    shapes.push_back(textAt(x + kSwatch + 5, y + kSwatch * 0.75, mastery::stateName(state), 9));
    // The counts end at x + 108 (13 + 5 + 90) whatever their length, so they stand in one
    // right-aligned column beside the names.
    shapes.push_back(textAt(x + kSwatch + 5 + 90, y + kSwatch * 0.75, plural(counts[state], "fact", "facts"), 9,
                            Face::Sans, Align::Right, kGreyInk));
    y += kSwatch + 2;
    for (const std::string& line : wrapped(mastery::stateRule(state), kRuleColumns)) {
      shapes.push_back(textAt(x + kSwatch + 5, y + 6, line, 7, Face::Sans, Align::Left, kGreyInk));
      y += 8.5;
    }
    y += 4;
  }
  // This rule starts at the swatches' left edge, 18 pt further left than the rules above it, and
  // so may be 4 characters longer.
  for (const std::string& line : wrapped(mastery::thinkingTimeRule(limitSeconds), kRuleColumns + 4)) {
    shapes.push_back(textAt(x, y + 6, line, 7, Face::Sans, Align::Left, kGreyInk));
    y += 8.5;
  }
  return y;
}

// Draws a bar for each band of sums, cut into the states' shares, and returns the y below the
// last. Without bands it draws nothing and gives back y unchanged, so the page keeps no gap for
// them.
double drawBands(std::vector<Shape>& shapes, double x, double y, const std::vector<mastery::SumBand>& bands) {
  if (bands.empty()) return y;
  y += 10;
  shapes.push_back(textAt(x, y, "Larger sums", 9, Face::SansBold));
  y += 6;
  for (const mastery::SumBand& band : bands) {
    double total = 0;
    for (const double n : band.factsByState)
      total += n;
    const std::string label = mastery::wholeText(band.lowestSum) + "-" + mastery::wholeText(band.highestSum);
    shapes.push_back(textAt(x, y + 8, label, 7, Face::Sans, Align::Left, kGreyInk));
    std::string title =
        "sums " + mastery::wholeText(band.lowestSum) + " to " + mastery::wholeText(band.highestSum) + ":";
    // The first state follows the colon after a space, the later ones after a comma.
    const char* separator = " ";
    for (const FactState state : kStates) {
      // kStates gives the order of showing, while factsByState is indexed by the state's own enum
      // value, hence the cast.
      title +=
          separator + mastery::wholeText(band.factsByState[static_cast<int>(state)]) + " " + mastery::stateName(state);
      separator = ", ";
    }
    double along = x + 50;
    for (const FactState state : kStates) {
      const double n = band.factsByState[static_cast<int>(state)];
      // A state without facts would leave an outlined box of no width; the test of the total keeps
      // the division below away from 0.
      if (n <= 0 || total <= 0) continue;
      // The share of 120 pt: 30 facts of 100 take 36 pt. The shares add up to the whole bar, since
      // the total is the sum of the same counts.
      const double width = kBandBarPt * n / total;
      Rect part = box(along, y, width, 10, lookOf(state).fill, title);
      part.strokeWidth = 0.4;
      part.stroke = lookOf(state).outline;
      shapes.push_back(part);
      along += width;
    }
    const double known = band.factsByState[static_cast<int>(FactState::Known)];
    shapes.push_back(textAt(x + 50 + kBandBarPt + 4, y + 8,
                            mastery::wholeText(known) + " of " + mastery::wholeText(total) + " known", 7, Face::Sans,
                            Align::Left, kGreyInk));
    y += 14;
  }
  return y;
}

// --------------------------------------------------------------- the chart

double niceCeiling(double value) {
  // Keeps 0 away from log10 and gives a chart without sheets, or with very quick ones, an axis up
  // to 10.
  if (value <= 10) return 10;
  // The power of ten at or below the value. For 130 it is 100: 1 x 100 is too small, so the axis
  // ends at 200. For 87 it is 10: 10, 20 and 50 are too small, so it ends at 100.
  const double power = std::pow(10, std::floor(std::log10(value)));
  for (const double step : {1.0, 2.0, 5.0, 10.0})
    if (step * power >= value) return step * power;
  return 10 * power;
}

struct PlottedSheet {
  ChartSheet sheet;
  // Stays 0 until placeAlongTheDays has run; whatever draws by x has to come after that.
  double x = 0;
  long long day() const { return sheet.day; }
};

constexpr double kAxisRoomPt = 34;
constexpr double kPanelPt = 72;
// The score panel runs from y 12 to 84 and the time panel from 104 to 176. The gap between them
// holds the time panel's title at 100, and the dates stand at 188 of the 194 pt, so these heights
// have to change together.
constexpr double kScoreTopPt = 12;
constexpr double kTimeTopPt = 104;
constexpr double kChartHeightPt = 194;
// Above this many sheets the chart counts as crowded even while each sheet is still kept.
constexpr std::size_t kSheetsForSheetLines = 300;

double panelY(double top, double value, double highest) {
  // y grows downwards, so 0 lies at the panel's foot and `highest` at its top. In the score panel,
  // whose top is 12, a score of 9 of 12 gives 84 - 72 x 0.75 = 30. The clamp holds a value beyond
  // the scale at the panel's edge.
  return top + kPanelPt - kPanelPt * std::clamp(value / highest, 0.0, 1.0);
}

void drawPanelFrame(std::vector<Shape>& shapes, double left, double right, double top, double highest,
                    const std::string& title, Colour ink) {
  shapes.push_back(textAt(0, top - 4, title, 8, Face::SansBold, Align::Left, ink));
  // Three lines, at 0, 6 and 12 for the scores. The time scale ends at 10 or at 1, 2, 5 or 10
  // times a higher power of ten, so its half is a whole number too.
  for (const double value : {0.0, highest / 2, highest}) {
    const double y = panelY(top, value, highest);
    shapes.push_back(rule(left, y, right, y, value == 0 ? kRule : kGapShade, value == 0 ? 0.7 : 0.5));
    shapes.push_back(textAt(left - 3, y + 2.5, mastery::wholeText(value), 7, Face::Sans, Align::Right, kGreyInk));
  }
}

// Where the chart's days lie across the page.
struct ChartFrame {
  double left;
  double right;
  long long firstDay;
  // Calendar days from the first sheet to the last, both counted, so it is at least 1 once there
  // is a sheet.
  long long days;
  // The width of one calendar day, also where daysPerPoint is more than 1: points of longer
  // stretches simply stand further apart.
  double dayWidth;
  long long daysPerPoint = 1;  // more where each point stands for a stretch of days
};

// The sheets with a score and a time, on the days they were done, in order;
// or, where they are too many, each day's mean as one.
std::vector<PlottedSheet> plottedSheets(const ChartData& chart) {
  std::vector<PlottedSheet> plotted;
  // The single sheets are gone once bySheet is false, so the means come from the days' totals.
  // They are marked as counted, which means that no point is hollow then.
  if (chart.bySheet) {
    for (const ChartSheet& sheet : chart.sheets)
      plotted.push_back({sheet});
  } else {
    // A stretch that began before the first sheet is drawn from that sheet's day.
    for (const auto& [day, sheets] : chart.days)
      plotted.push_back({{std::max(day, chart.firstDay), sheets.scores / sheets.sheets, sheets.seconds / sheets.sheets,
                          true, sheets.largestSum}});
  }
  // Sorted by day in case the sheets did not arrive by date. It has to be stable: sheets of one
  // day keep the order they were added in, and that order decides their places across the day.
  std::stable_sort(plotted.begin(), plotted.end(), [](const auto& a, const auto& b) { return a.day() < b.day(); });
  return plotted;
}

// Each day's sheets share its width, in the order they were done. Returns how
// many sheets the first day has, which sizes the points.
int placeAlongTheDays(std::vector<PlottedSheet>& plotted, const ChartFrame& frame) {
  std::map<long long, int> perDay;
  for (const PlottedSheet& p : plotted)
    ++perDay[p.day()];
  std::map<long long, int> seen;
  for (PlottedSheet& p : plotted) {
    const int k = seen[p.day()]++;
    // Sheet k of n stands in the middle of its nth part of the day: three sheets of one day lie at
    // 1/6, 3/6 and 5/6 of its width, and a single one at the middle.
    p.x = frame.left + static_cast<double>(p.day() - frame.firstDay) * frame.dayWidth +
          (k + 0.5) / perDay[p.day()] * frame.dayWidth;
  }
  // Needs at least one sheet; the caller returns before this when there is none.
  return perDay.begin()->second;
}

// Days without practice: a shaded stretch across both panels, and the lines
// broken there.
void drawDaysWithoutPractice(std::vector<Shape>& shapes, const std::vector<PlottedSheet>& plotted,
                             const ChartFrame& frame) {
  for (std::size_t k = 1; k < plotted.size(); ++k) {
    // The first day that the previous point does not cover. Points on days 10 and 14 shade 11 to
    // 13 with one day a point, and 12 to 13 with two.
    const long long from = plotted[k - 1].day() + frame.daysPerPoint;
    const long long to = plotted[k].day() - 1;
    // So it is for two sheets of the same day (11 to 9 after day 10) and for neighbouring days (11
    // to 10).
    if (to < from) continue;
    const double x = frame.left + static_cast<double>(from - frame.firstDay) * frame.dayWidth;
    const double width = static_cast<double>(to - from + 1) * frame.dayWidth;
    const std::string title =
        to == from ? "no practice for 1 day" : "no practice for " + std::to_string(to - from + 1) + " days";
    shapes.push_back(box(x, kScoreTopPt, width, kPanelPt, kGapShade, title));
    shapes.push_back(box(x, kTimeTopPt, width, kPanelPt, kGapShade, title));
  }
}

// The largest sum where it changed, and at the start.
void drawLargestSumMarks(std::vector<Shape>& shapes, const std::vector<PlottedSheet>& plotted) {
  // Empty before the first sheet, so that one always gets a mark. Sums of 40, 40 and 60 give two
  // marks, at the first sheet and at the third.
  std::optional<float> sum;
  for (const PlottedSheet& p : plotted) {
    if (sum && *sum == p.sheet.largestSum) continue;
    sum = p.sheet.largestSum;
    // One dashed line from the top of the score panel to the foot of the time panel, so a change
    // can be read against both.
    shapes.push_back(Polyline{{{p.x, kScoreTopPt}, {p.x, kTimeTopPt + kPanelPt}}, 0.6, kSumMark, true});
    shapes.push_back(
        textAt(p.x + 2, kScoreTopPt + 7, "sum " + mastery::wholeText(*sum), 6.5, Face::Sans, Align::Left, kSumMark));
  }
}

struct Series {
  ChartFrame frame;
  // For sheets drawn one by one; a crowded series has points of 0.5 instead.
  double radius;
  // Beyond a few hundred sheets their points blur into a band: they are
  // drawn small and pale-lined, and the line follows each day's mean instead.
  bool crowded;
};

struct Panel {
  double top;
  // The value at the panel's top edge. It must be above 0, because panelY divides by it.
  double highest;
  Colour ink;
};

using SheetValue = double (*)(const ChartSheet&);

// The line through a panel's values, broken at the days without practice:
// each sheet's value, or each day's mean when the chart is crowded.
std::vector<Shape> seriesLines(const std::vector<PlottedSheet>& plotted, const Series& series, const Panel& panel,
                               SheetValue valueOf) {
  // Needs at least one sheet, as it starts from the first one's day. The lines come back in a list
  // of their own, so that drawSeries can put them under or over the points.
  std::vector<Shape> lines;
  Polyline run{{}, series.crowded ? 1.2 : 0.8, panel.ink, false};
  long long lastDay = plotted.front().day();
  const auto endRun = [&] {
    // A single point makes no line; its circle alone shows it.
    if (run.points.size() > 1) lines.push_back(run);
    run.points.clear();
  };
  for (std::size_t k = 0; k < plotted.size(); ++k) {
    const PlottedSheet& p = plotted[k];
    // Breaks the line under the same condition that shades a gap: with one day a point, day 12
    // after day 10 breaks it and day 11 does not.
    if (p.day() > lastDay + series.frame.daysPerPoint) endRun();
    lastDay = p.day();
    if (!series.crowded) {
      run.points.push_back({p.x, panelY(panel.top, valueOf(p.sheet), panel.highest)});
      continue;
    }
    // In a crowded chart only the last sheet of a day goes on, and it adds one point for the whole
    // day.
    if (k + 1 < plotted.size() && plotted[k + 1].day() == p.day()) continue;
    double total = 0;
    int count = 0;
    // Walks back from sheet k to the day's first one. The index is unsigned, so it is tested
    // before it is lowered and the loop ends cleanly at sheet 0. Scores of 6, 9 and 12 on one day
    // give a single point at 9.
    for (std::size_t j = k + 1; j-- > 0 && plotted[j].day() == p.day();) {
      total += valueOf(plotted[j].sheet);
      ++count;
    }
    // The middle of the day and not the x of a sheet, since the mean belongs to all of them.
    const double middle =
        series.frame.left + (static_cast<double>(p.day() - series.frame.firstDay) + 0.5) * series.frame.dayWidth;
    run.points.push_back({middle, panelY(panel.top, total / count, panel.highest)});
  }
  // No gap follows the last run, so it is closed by hand.
  endRun();
  return lines;
}

void drawSeries(std::vector<Shape>& shapes, const std::vector<PlottedSheet>& plotted, const Series& series,
                const Panel& panel, SheetValue valueOf) {
  std::vector<Shape> lines = seriesLines(plotted, series, panel, valueOf);
  // Holds one entry for each sheet, which the loop replaces with its circle; kept apart from the
  // lines until it is known which go underneath.
  std::vector<Shape> points(plotted.size());
  for (std::size_t k = 0; k < plotted.size(); ++k) {
    const PlottedSheet& p = plotted[k];
    // A sheet left early or with its clock stopped is drawn hollow: it does
    // not count for the records.
    const bool counted = p.sheet.counted;
    points[k] = Shape(Circle{{p.x, panelY(panel.top, valueOf(p.sheet), panel.highest)},
                             series.crowded ? 0.5 : series.radius,
                             counted,
                             series.crowded ? kGreyInk : panel.ink});
  }
  // What matters most is drawn last, on top.
  std::vector<Shape>& under = series.crowded ? points : lines;
  std::vector<Shape>& over = series.crowded ? lines : points;
  shapes.insert(shapes.end(), under.begin(), under.end());
  shapes.insert(shapes.end(), over.begin(), over.end());
}

// Where each day is drawn as one, the range of its sheets' values: a thin
// line from the lowest to the highest, behind the day's mean.
void drawDayRanges(std::vector<Shape>& shapes, const ChartData& chart, const ChartFrame& frame, const Panel& scores,
                   const Panel& times) {
  for (const auto& [day, sheets] : chart.days) {
    // The same shift as in plottedSheets, for a first stretch that began before the first sheet.
    // With one point a day its x is the middle of the day too, so the range stands exactly behind
    // its mean.
    const long long from = std::max(day, frame.firstDay);
    const double x = frame.left + (static_cast<double>(from - frame.firstDay) + 0.5) * frame.dayWidth;
    shapes.push_back(rule(x, panelY(scores.top, sheets.lowestScore, scores.highest), x,
                          panelY(scores.top, sheets.highestScore, scores.highest), kRangeShade, 1));
    shapes.push_back(rule(x, panelY(times.top, sheets.fewestSeconds, times.highest), x,
                          panelY(times.top, sheets.mostSeconds, times.highest), kRangeShade, 1));
  }
}

// A few dates under the chart, evenly spread.
void drawDateLabels(std::vector<Shape>& shapes, const ChartFrame& frame) {
  // Six labels at most, and one for each day of a shorter chart. 31 days get the offsets 0, 6, 12,
  // 18, 24 and 30, so the first and last day are both named. A chart of one day is handled apart,
  // as labels - 1 would be a division by 0.
  const long long labels = std::min<long long>(frame.days, 6);
  std::set<long long> labelled;
  for (long long k = 0; k < labels; ++k)
    labelled.insert(labels == 1 ? 0 : k * (frame.days - 1) / (labels - 1));
  for (const long long offset : labelled) {
    const double x = frame.left + (static_cast<double>(offset) + 0.5) * frame.dayWidth;
    shapes.push_back(
        textAt(x, kChartHeightPt - 6, dateOfDay(frame.firstDay + offset), 6.5, Face::Sans, Align::Centre, kGreyInk));
  }
}

}  // namespace

// The fill, the sign's colour and the outline of a state, shared by the cells, the legend and the
// bands so that they agree. The switch has no default, so a compiler can warn of a state without a
// case; NotSeen leaves it for the last line.
StateLook lookOf(FactState state) {
  switch (state) {
    case FactState::Known:
      return {rgb(0x1a7f37), rgb(0xffffff), rgb(0x1a7f37)};  // white on green, 5.1 : 1
    case FactState::RightOnce:
      return {rgb(0xb7e1a1), rgb(0x000000), rgb(0x1a7f37)};  // black on pale green, 14 : 1
    case FactState::Slow:
      return {rgb(0xf2c14e), rgb(0x000000), rgb(0xf2c14e)};  // black on amber, 12.5 : 1
    case FactState::Missed:
      return {rgb(0xb2182b), rgb(0xffffff), rgb(0xb2182b)};  // white on red, 6.9 : 1
    case FactState::NotSeen:
      break;
  }
  return {rgb(0xffffff), kGreyInk, kRule};  // grey on white, 7 : 1
}

// The page is as large as what was drawn on it, not a sheet of paper; childPage moves down by its
// height.
Page masteryMapPage(const mastery::Mastery& mastery) {
  const mastery::MasteryMap map = mastery::masteryMapOf(mastery);
  Page page;
  std::vector<Shape>& shapes = page.shapes;
  // Addends start at 0, hence one column more than the largest: 20 gives 21 columns.
  const int columns = map.cells.empty() ? 0 : static_cast<int>(map.largestAddend) + 1;
  // Cells shrink only when the grid would pass 260 pt: 11 columns keep the full 20 pt, 21 columns
  // get 12.4. A map without cells takes the largest size, which avoids a division by 0.
  const double side = columns == 0 ? kLargestCellPt : std::min(kLargestCellPt, kGridRoomPt / columns);
  shapes.push_back(textAt(0, 9, "First addend down, second across", 8, Face::Sans, Align::Left, kGreyInk));
  const double gridLeft = kRowLabelsPt;
  for (int column = 0; column < columns; ++column)
    shapes.push_back(textAt(gridLeft + (column + 0.5) * side, kGridTopPt - 4, std::to_string(column),
                            std::min(8.0, side * 0.55), Face::Sans, Align::Centre, kGreyInk));
  for (int row = 0; row < columns; ++row)
    shapes.push_back(textAt(gridLeft - 4, kGridTopPt + (row + 0.7) * side, std::to_string(row),
                            std::min(8.0, side * 0.55), Face::Sans, Align::Right, kGreyInk));
  // The first addend picks the row and the second the column, as the heading says. With cells of
  // 20 pt, 2 + 3 has its corner at x 22 + 60 and y 26 + 40.
  for (const mastery::FactRecord& record : map.cells)
    drawCell(shapes, gridLeft + record.fact.second * side, kGridTopPt + record.fact.first * side, side, record);
  const double legendLeft = gridLeft + columns * side + kLegendGapPt;
  double bottom = drawLegend(shapes, legendLeft, kGridTopPt, map, mastery.limitSeconds);
  bottom = drawBands(shapes, legendLeft, bottom, map.bands);
  // The legend needs 180 pt. With bands it is 240: 50 for the label, 120 for the bar and 70 for
  // the words after it.
  page.widthPt = legendLeft + std::max(180.0, map.bands.empty() ? 0.0 : 50 + kBandBarPt + 70);
  // Grid and legend stand side by side, so the one that reaches lower sets the height.
  page.heightPt = std::max(kGridTopPt + columns * side, bottom) + 2;
  return page;
}

// Folds the sheets as a report does, so the same limits decide whether single sheets or days are
// drawn.
Page progressChartPage(const std::vector<KeptSheet>& sheets, double widthPt) {
  ChartData chart;
  for (const KeptSheet& sheet : sheets)
    addToChart(chart, sheet);
  return progressChartPageOf(chart, widthPt);
}

Page progressChartPageOf(const ChartData& chart, double widthPt) {
  Page page;
  page.widthPt = widthPt;
  page.heightPt = kChartHeightPt;
  std::vector<Shape>& shapes = page.shapes;
  std::vector<PlottedSheet> plotted = plottedSheets(chart);
  // The first day, the number of days and their width are only placeholders here; they are filled
  // in once it is known that there is a sheet.
  ChartFrame frame{kAxisRoomPt, widthPt - 8, 0, 0, 1, chart.daysPerPoint};
  // Taken from the days and not from the sheets, because the days hold the longest time even after
  // the single sheets were dropped.
  double slowest = 0;
  for (const auto& [day, sheets] : chart.days)
    slowest = std::max(slowest, sheets.mostSeconds);
  const double timeTop = niceCeiling(slowest);
  drawPanelFrame(shapes, frame.left, frame.right, kScoreTopPt, 12, "Score of 12", kScoreInk);
  shapes.push_back(textAt(frame.right, kScoreTopPt - 4, "hollow: left early or clock stopped; shaded: no practice", 7,
                          Face::Sans, Align::Right, kGreyInk));
  drawPanelFrame(shapes, frame.left, frame.right, kTimeTopPt, timeTop, "Time in seconds", kTimeInk);
  // The frames are drawn already, so an empty chart keeps its size and axes. Everything below
  // relies on at least one sheet.
  if (plotted.empty()) {
    shapes.push_back(textAt((frame.left + frame.right) / 2, kScoreTopPt + kPanelPt / 2, "No sheet done yet.", 9,
                            Face::Sans, Align::Centre, kGreyInk));
    return page;
  }
  frame.firstDay = chart.firstDay;
  // The 1 counts the first day itself, which also keeps the width below from dividing by 0 when
  // all sheets are of one day.
  frame.days = chart.lastDay - frame.firstDay + 1;
  frame.dayWidth = (frame.right - frame.left) / static_cast<double>(frame.days);
  // Comes before the drawing calls, because it gives the sheets their x.
  const int firstDaySheets = placeAlongTheDays(plotted, frame);
  // Gaps and marks are pushed before the ranges and the series, so they lie behind them.
  drawDaysWithoutPractice(shapes, plotted, frame);
  drawLargestSumMarks(shapes, plotted);
  // A point's diameter is 0.8 of a sheet's share of the first day, within limits: with days of 10
  // pt and two sheets on the first, the radius is 10 / 5 = 2.
  const Series series{frame, std::clamp(frame.dayWidth / (2.5 * firstDaySheets), 0.8, 2.2),
                      !chart.bySheet || plotted.size() > kSheetsForSheetLines};
  const Panel scores{kScoreTopPt, 12, kScoreInk};
  const Panel times{kTimeTopPt, timeTop, kTimeInk};
  if (!chart.bySheet) drawDayRanges(shapes, chart, frame, scores, times);
  // A lambda without captures converts to the plain function pointer that SheetValue is; one with
  // captures would not compile here.
  drawSeries(shapes, plotted, series, scores, [](const ChartSheet& s) { return s.score; });
  drawSeries(shapes, plotted, series, times, [](const ChartSheet& s) { return s.seconds; });
  drawDateLabels(shapes, frame);
  return page;
}

namespace {

// A width a text of DejaVu Sans cannot exceed at a size, but for the widest
// capitals: names are cut or wrapped by it, so they never run into what is
// beside them.
constexpr double kWideSansAdvance = 0.7;

std::size_t codePoints(std::string_view text) {
  std::size_t count = 0;
  // In UTF-8 the bytes after a character's first have the form 10xxxxxx; leaving them out counts
  // "é", two bytes, once.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// The first `count` code points of a text.
std::string_view firstCodePoints(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t seen = 0; end < text.size(); ++end) {
    // Stops at the first byte of the character after the last wanted one, so no character is cut
    // in half. For "né!" and a count of 2 it stops at byte 3, before the "!". A shorter text is
    // returned whole.
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && seen++ == count) break;
  }
  return text.substr(0, end);
}

std::size_t charactersIn(double widthPt, double sizePt) {
  // Rounded down: 205 pt at size 9 hold 205 / 6.3, so 32 characters. At least 1, or linesOfWidth
  // would never get on and fittedText would take 1 from 0.
  return static_cast<std::size_t>(std::max(1.0, widthPt / (kWideSansAdvance * sizePt)));
}

// Lines no wider than `widthPt`, broken at a space where there is one.
std::vector<std::string> linesOfWidth(std::string_view text, double widthPt, double sizePt) {
  const std::size_t room = charactersIn(widthPt, sizePt);
  std::vector<std::string> lines;
  while (codePoints(text) > room) {
    std::string_view line = firstCodePoints(text, room);
    const std::size_t space = line.rfind(' ');
    // A space at the very front is no place to break, as it would give an empty line. Without a
    // usable space the word itself is cut at the room's end.
    if (space != std::string_view::npos && space > 0) line = line.substr(0, space);
    lines.emplace_back(line);
    text.remove_prefix(line.size());
    // Drops the one space at which the line was broken, so the next line does not begin with it.
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  // The rest is added even when it is empty, so the result has at least one line.
  lines.emplace_back(text);
  return lines;
}

}  // namespace

std::string fittedText(const std::string& text, double widthPt, double sizePt) {
  const std::size_t room = charactersIn(widthPt, sizePt);
  if (codePoints(text) <= room) return text;
  // One character fewer makes place for the ellipsis: of a room of 32, 31 are the text's own.
  return std::string(firstCodePoints(text, room - 1)) + "\u2026";
}

namespace {

// Lines of at most `width` characters, broken between words.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each line of the text is wrapped by itself. An empty line in the middle is kept, a line break
  // at the very end adds none, and an empty text gives no lines.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (line.size() > width) {
      std::size_t cut = line.rfind(' ', width);
      if (cut == std::string::npos || cut == 0) cut = width;
      lines.push_back(line.substr(0, cut));
      line = "    " + line.substr(line[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string dateSpan(std::size_t sheets, const std::set<std::string>& days) {
  std::string text = plural(static_cast<double>(sheets), "sheet", "sheets") + " on " +
                     plural(static_cast<double>(days.size()), "day", "days");
  // The set is sorted as text, so its first and last entries are the ends of the span as long as
  // dates are written year first with a fixed width. With no dates the text stops after the
  // counts.
  if (days.size() == 1) return text + ", " + *days.begin();
  if (days.size() > 1) text += ", from " + *days.begin() + " to " + *days.rbegin();
  return text;
}

struct Column {
  // The left edge of a cell's text or its right edge, as `align` says.
  double x;
  Align align;
};

void drawRow(std::vector<Shape>& shapes, double y, const std::vector<Column>& columns,
             const std::vector<std::string>& cells, Face face) {
  // Stops at the shorter of the two lists, so a row may leave its last columns out.
  for (std::size_t k = 0; k < columns.size() && k < cells.size(); ++k)
    shapes.push_back(textAt(columns[k].x, y, cells[k], 9, face, columns[k].align));
}

Page childPage(const ChildReportData& child, PaperSize paper) {
  Page page;
  page.widthPt = paper.widthPt;
  page.heightPt = paper.heightPt;
  std::vector<Shape>& shapes = page.shapes;
  const double width = paper.widthPt - 2 * kMarginPt;
  double y = kMarginPt + 14;
  // The child's name whole here, however long, where the class's tables cut it.
  const std::vector<std::string> title = linesOfWidth("Progress of " + child.child, width, 16);
  for (std::size_t k = 0; k < title.size(); ++k) {
    shapes.push_back(textAt(kMarginPt, y, title[k], 16, Face::SansBold));
    // The last line of the title is followed by smaller text and needs a smaller step than another
    // line of the title.
    y += k + 1 < title.size() ? 19 : 16;
  }
  // Decided by the answers and not by the sheets, since the map is built from answers; the page
  // then ends after this sentence.
  if (child.answers == 0) {
    shapes.push_back(textAt(kMarginPt, y, "No history is kept for " + child.child + " yet.", 10));
    return page;
  }
  const mastery::Mastery known = mastery::masteryOfSummaries(child.facts);
  shapes.push_back(textAt(kMarginPt, y,
                          dateSpan(child.sheets, child.dates) + "; largest sum " + mastery::wholeText(known.largestSum),
                          9, Face::Sans, Align::Left, kGreyInk));
  y += 24;
  shapes.push_back(textAt(kMarginPt, y, "Which sums are known", 11, Face::SansBold));
  y += 6;
  const Page map = masteryMapPage(known);
  // The map's shapes start at 0, so they are moved by the margin and by y; its height then says
  // where the next part begins.
  place(shapes, map, kMarginPt, y);
  y += map.heightPt + 24;
  shapes.push_back(textAt(kMarginPt, y, "Each sheet", 11, Face::SansBold));
  y += 6;
  const Page chart = progressChartPageOf(child.chart, width);
  place(shapes, chart, kMarginPt, y);
  y += chart.heightPt + 20;
  shapes.push_back(textAt(kMarginPt, y, "Summary", 11, Face::SansBold));
  y += 14;
  const std::string summary = historySummaryText(summaryOf(child.summary));
  for (const std::string& line : wrapped(summary, 95)) {
    shapes.push_back(textAt(kMarginPt, y, line, 9));
    y += 12.5;
  }
  return page;
}

}  // namespace

ChildReportData reportDataOf(const ChildHistoryData& child, std::int64_t now) {
  // Starts the fold with `now`, from which the summary counts its last days; the sheets and then
  // the answers follow in their kept order, as addSheet and addAnswer ask.
  ChildReportData data = emptyReportData(child.child, now);
  for (const KeptSheet& sheet : child.sheets)
    addSheet(data, sheet);
  for (const KeptAnswer& answer : child.answers)
    addAnswer(data, answer);
  return data;
}

namespace {

// One `now` serves the whole class, so the children's recent days are counted back from the same
// moment.
std::vector<ChildReportData> reportDataOf(const std::vector<ChildHistoryData>& children, std::int64_t now) {
  std::vector<ChildReportData> data;
  for (const ChildHistoryData& child : children)
    data.push_back(reportDataOf(child, now));
  return data;
}

// How often the child answered the fact wrong.
int timesWrong(const ChildReportData& child, const mastery::Fact& fact) {
  // Looked up with find, which adds no entry: a fact that the child never met gives 0, like one
  // that was never answered wrong.
  const auto found = child.facts.facts.find(FactKey{fact.first, fact.second});
  return found == child.facts.facts.end() ? 0 : found->second.wrong;
}

}  // namespace

std::vector<ClassMiss> classMisses(const std::vector<ChildHistoryData>& children) {
  // The clock matters only to the summary, and the misses are read from the facts alone, so 0 will
  // do.
  return classMisses(reportDataOf(children, 0));
}

std::vector<ClassMiss> classMisses(const std::vector<ChildReportData>& children) {
  std::map<mastery::Fact, ClassMiss> misses;
  for (const ChildReportData& child : children) {
    for (const auto& [key, fact] : child.facts.facts) {
      // Left out before an entry is made, so a fact that nobody missed is not listed and `names`
      // has only children who missed it.
      if (fact.wrong == 0) continue;
      ClassMiss& miss = misses[mastery::Fact{key.first, key.second}];
      miss.fact = mastery::Fact{key.first, key.second};
      miss.wrong += fact.wrong;
      // A child's facts are keyed, so each child comes by once for a fact and this counts
      // children, not answers.
      ++miss.children;
      miss.names.push_back(child.child);
    }
  }
  std::vector<ClassMiss> most;
  for (const auto& [fact, miss] : misses)
    most.push_back(miss);
  // Most wrong answers first, then most children: 5 wrong by two children goes before 5 by one,
  // and both before 4 by three. Equal ones keep the order of the map, so the same data gives the
  // same list.
  std::stable_sort(most.begin(), most.end(), [](const ClassMiss& a, const ClassMiss& b) {
    return a.wrong != b.wrong ? a.wrong > b.wrong : a.children > b.children;
  });
  // Cut only after the sort, so that what falls away is the least missed.
  if (most.size() > kClassMissesShown) most.resize(kClassMissesShown);
  return most;
}

Document childReport(const ChildHistoryData& child, PaperSize paper, std::int64_t now) {
  return childReport(reportDataOf(child, now), paper);
}

Document childReport(const ChildReportData& child, PaperSize paper) {
  Document document;
  document.title = "Tallywick: progress of " + child.child;
  document.pages.push_back(childPage(child, paper));
  return document;
}

namespace {

// The class's first pages, written from the top down: a new page where the
// next part does not fit.
struct ClassPages {
  // Refers to the caller's document, which has to live as long as this does.
  Document& document;
  PaperSize paper;
  // The baseline of the next line; it has no useful value until newPage sets it.
  double y = 0;

  // Asked for again at each use: newPage may move the pages in memory, and a reference kept across
  // it would dangle. There must be a page already.
  std::vector<Shape>& shapes() { return document.pages.back().shapes; }
  void newPage() {
    document.pages.push_back(Page{paper.widthPt, paper.heightPt, {}});
    y = kMarginPt + 14;
  }
  double bottom() const { return paper.heightPt - kMarginPt; }
  double right() const { return paper.widthPt - kMarginPt; }
  // For a part that should stay in one piece. Letter's bottom is 752, so at y 700 a part of 60 pt
  // goes to a new page and one of 50 stays.
  void makeRoom(double height) {
    if (y + height > bottom()) newPage();
  }
};

// Names start at 44 and may reach 249, while the sheets' counts end at 290, so about 40 pt are
// left for the number. A change here has to keep kChildNamePt in step.
const std::vector<Column> kChildColumns = {{kMarginPt + 4, Align::Left},
                                           {kMarginPt + 250, Align::Right},
                                           {kMarginPt + 330, Align::Right},
                                           {kMarginPt + 420, Align::Right},
                                           {kMarginPt + 440, Align::Left}};
// Room for a name in the first column, clear of the sheets' count.
constexpr double kChildNamePt = 205;
// The size at which drawRow sets its cells. Texts are cut to their width by it, so the two must
// agree.
constexpr double kTablePt = 9;

void addChildRows(ClassPages& pages, const std::vector<ChildReportData>& children) {
  const std::vector<std::string> heads = {"Child", "Sheets", "Best score", "Best time", "Last sheet"};
  drawRow(pages.shapes(), pages.y, kChildColumns, heads, Face::SansBold);
  pages.y += 14;
  for (std::size_t k = 0; k < children.size(); ++k) {
    // Asked row by row, so a long class runs on over several pages, with the heads repeated on
    // each.
    if (pages.y > pages.bottom()) {
      pages.newPage();
      drawRow(pages.shapes(), pages.y, kChildColumns, heads, Face::SansBold);
      pages.y += 14;
    }
    const ChildReportData& child = children[k];
    const HistorySummary summary = summaryOf(child.summary);
    // Pushed before the row's text, or it would cover it. Its height equals the step of 13 between
    // rows, and it starts 9.5 above the baseline.
    if (k % 2 == 0) pages.shapes().push_back(box(kMarginPt, pages.y - 9.5, pages.right() - kMarginPt, 13, kRowShade));
    // A dash stands for a best that does not exist, and for the last sheet of a child without any,
    // whose lastStarted is still empty.
    drawRow(pages.shapes(), pages.y, kChildColumns,
            {fittedText(child.child, kChildNamePt, kTablePt), std::to_string(child.sheets),
             summary.bestScore ? mastery::wholeText(*summary.bestScore) + " of 12" : "-",
             summary.bestTime ? std::to_string(*summary.bestTime) + " s" : "-",
             child.sheets == 0 ? "-" : std::string(dateOfTimeStamp(child.lastStarted))},
            Face::Sans);
    pages.y += 13;
  }
}

std::string factText(const mastery::Fact& fact) {
  return mastery::wholeText(fact.first) + " + " + mastery::wholeText(fact.second);
}

// A long name is cut within the list too, so that one name does not hide
// the others behind it.
constexpr double kListedNamePt = 90;

std::string namesText(const std::vector<std::string>& names) {
  std::string text;
  // Each name is shortened by itself here; addMisses then cuts the joined list to the room left on
  // the page.
  for (const std::string& name : names)
    text += (text.empty() ? "" : ", ") + fittedText(name, kListedNamePt, kTablePt);
  return text;
}

constexpr double kMissNamesFromPt = 270;

void addMisses(ClassPages& pages, const std::vector<ClassMiss>& misses, std::size_t children) {
  // Asks for the heading and all rows at once, 160 pt for ten facts, so the table is not split
  // over two pages.
  pages.makeRoom(30 + 13.0 * static_cast<double>(misses.size()));
  pages.shapes().push_back(textAt(kMarginPt, pages.y, "The ten facts the class misses most", 11, Face::SansBold));
  pages.y += 16;
  if (misses.empty()) pages.shapes().push_back(textAt(kMarginPt + 4, pages.y, "No sum answered wrong.", kTablePt));
  // The names begin at 310, which leaves 262 pt on Letter, or 41 characters by the width that
  // fittedText reckons with.
  const double namesFrom = kMarginPt + kMissNamesFromPt;
  const std::vector<Column> columns = {{kMarginPt + 4, Align::Left},
                                       {kMarginPt + 60, Align::Left},
                                       {kMarginPt + 150, Align::Left},
                                       {namesFrom, Align::Left}};
  for (const ClassMiss& miss : misses) {
    drawRow(
        pages.shapes(), pages.y, columns,
        {factText(miss.fact), plural(miss.wrong, "time wrong", "times wrong"),
         "by " + std::to_string(miss.children) + " of " + plural(static_cast<double>(children), "child", "children"),
         fittedText(namesText(miss.names), pages.right() - namesFrom, kTablePt)},
        Face::Sans);
    pages.y += 13;
  }
}

constexpr double kGridNamePt = 120;
constexpr double kGridColumnPt = 36;

// Who missed what: a row for each child, a column for each of the sums the
// class misses most, the times wrong where the child missed it. Only where
// it fits on one page of its own.
void addMissGrid(ClassPages& pages, const std::vector<ChildReportData>& children,
                 const std::vector<ClassMiss>& misses) {
  // The extra row is the heads'. On Letter a fresh page offers 698 pt, so 50 children fit (693)
  // and 51 do not (706).
  const double height = 30 + 13.0 * static_cast<double>(children.size() + 1);
  // Ten facts make 120 + 360 = 480 pt, within the 515 between the margins of A4 and the 532 of
  // Letter.
  const double width = kGridNamePt + kGridColumnPt * static_cast<double>(misses.size());
  if (misses.empty() || width > pages.right() - kMarginPt || height > pages.bottom() - kMarginPt - 14) return;
  // The gap is added first; if the grid then does not fit, makeRoom sets y anew at the top of the
  // next page.
  pages.y += 18;
  pages.makeRoom(height);
  pages.shapes().push_back(textAt(kMarginPt, pages.y, "Who misses which of them", 11, Face::SansBold));
  pages.y += 16;
  std::vector<Column> columns = {{kMarginPt + 4, Align::Left}};
  std::vector<std::string> heads = {"Child"};
  for (std::size_t k = 0; k < misses.size(); ++k) {
    // The right edge of column k, 6 pt short of its end so that neighbours do not touch: 190 for
    // the first, 226 for the second.
    columns.push_back({kMarginPt + kGridNamePt + kGridColumnPt * (static_cast<double>(k) + 1) - 6, Align::Right});
    heads.push_back(factText(misses[k].fact));
  }
  drawRow(pages.shapes(), pages.y, columns, heads, Face::SansBold);
  pages.y += 14;
  for (std::size_t c = 0; c < children.size(); ++c) {
    std::vector<std::string> row = {fittedText(children[c].child, kGridNamePt - 10, kTablePt)};
    for (const ClassMiss& miss : misses) {
      // A dash instead of 0 lets the facts that a child did miss stand out in the row.
      const int wrong = timesWrong(children[c], miss.fact);
      row.push_back(wrong > 0 ? std::to_string(wrong) : "-");
    }
    if (c % 2 == 0) pages.shapes().push_back(box(kMarginPt, pages.y - 9.5, width, 13, kRowShade));
    drawRow(pages.shapes(), pages.y, columns, row, Face::Sans);
    pages.y += 13;
  }
}

void addFilesLeftOut(ClassPages& pages, const std::vector<std::string>& filesLeftOut) {
  if (filesLeftOut.empty()) return;
  pages.shapes().push_back(textAt(kMarginPt, pages.y, "Left out", 11, Face::SansBold));
  pages.y += 14;
  for (const std::string& file : filesLeftOut) {
    // Room is asked for each file, so a long list may run on to further pages.
    pages.makeRoom(13);
    pages.shapes().push_back(
        textAt(kMarginPt + 4, pages.y, fittedText(file, pages.right() - kMarginPt - 4, kTablePt), kTablePt));
    pages.y += 13;
  }
  pages.y += 12;
}

}  // namespace

Document classReport(const std::vector<ChildHistoryData>& children, PaperSize paper, std::int64_t now,
                     const std::vector<std::string>& filesLeftOut) {
  return classReport(reportDataOf(children, now), paper, filesLeftOut);
}

Document classReport(const std::vector<ChildReportData>& children, PaperSize paper,
                     const std::vector<std::string>& filesLeftOut) {
  Document document;
  document.title = "Tallywick: the class";
  // Holds a reference to `document`, so what it draws goes straight into the result.
  ClassPages pages{document, paper};
  // Has to come before the first shapes(), which takes the document's last page.
  pages.newPage();
  pages.shapes().push_back(textAt(kMarginPt, pages.y,
                                  "The class: " + plural(static_cast<double>(children.size()), "child", "children"), 16,
                                  Face::SansBold));
  pages.y += 30;
  addFilesLeftOut(pages, filesLeftOut);
  pages.shapes().push_back(textAt(kMarginPt, pages.y, "Each child", 11, Face::SansBold));
  pages.y += 16;
  addChildRows(pages, children);
  pages.y += 18;
  // Ranked once and handed to both tables, so the grid's columns are the facts of the list, in the
  // same order.
  const std::vector<ClassMiss> misses = classMisses(children);
  addMisses(pages, misses, children.size());
  addMissGrid(pages, children, misses);
  // From here on pages are appended past `pages`, whose y no longer fits the last page, so nothing
  // more may be drawn through it.
  for (const ChildReportData& child : children)
    document.pages.push_back(childPage(child, paper));
  return document;
}

}  // namespace tallywick::paper
