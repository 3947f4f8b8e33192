// The report of a child's progress, and of a class, as pages of shapes: the
// mastery map, the chart of the sheets over the dates, and the summary of
// --history. Pure layout: the program draws it with cairo, the web page's
// Progress view writes the same map and chart as SVG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/records.hpp"
#include "mastery/fact_model.hpp"
#include "paper/page_shapes.hpp"
#include "paper/paper_size.hpp"
#include "paper/report_data.hpp"

namespace tallywick::paper {

// The colours of the four states, each with the colour of its sign: every
// sign stands out from its cell by at least the 4.5 : 1 that WCAG's AA asks
// of text, and the cells stay apart on a grey printer by their signs.
struct StateLook {
  Colour fill;
  Colour sign;
  Colour outline;  // the same as fill where the cell needs no outline
};
StateLook lookOf(mastery::FactState state);

// A child's whole history, where it is at hand: folded into what the report
// keeps (report_data.hpp) by reportDataOf.
struct ChildHistoryData {
  std::string child;
  std::vector<KeptSheet> sheets;
  std::vector<KeptAnswer> answers;  // oldest first
};
ChildReportData reportDataOf(const ChildHistoryData& child, std::int64_t now);

// The map alone, on a page of its own size: the grid for sums up to 20 (cut
// to the child's largest sum), the legend, and the bands of larger sums.
Page masteryMapPage(const mastery::Mastery& mastery);

// The chart alone: score of 12 and seconds of each sheet over the dates,
// `widthPt` wide.
Page progressChartPage(const std::vector<KeptSheet>& sheets, double widthPt);
Page progressChartPageOf(const ChartData& chart, double widthPt);

// One child's report on one page. `now`: seconds since 1970 UTC, for the
// summary's last 7 and 30 days.
Document childReport(const ChildHistoryData& child, PaperSize paper, std::int64_t now);
Document childReport(const ChildReportData& child, PaperSize paper);

// A class: a first page with each child's sheets, best score and time, the
// ten facts the class misses most and who misses them, then one page per
// child. `filesLeftOut`: a sentence for each file that gave no child, said
// on the first page.
Document classReport(const std::vector<ChildHistoryData>& children, PaperSize paper, std::int64_t now,
                     const std::vector<std::string>& filesLeftOut = {});
Document classReport(const std::vector<ChildReportData>& children, PaperSize paper,
                     const std::vector<std::string>& filesLeftOut = {});

// The facts missed most by a class, most often wrong first.
struct ClassMiss {
  mastery::Fact fact;
  int wrong = 0;                   // times answered wrong, all children together
  int children = 0;                // how many of them answered it wrong at least once
  std::vector<std::string> names;  // those children, in the class's order
};
inline constexpr std::size_t kClassMissesShown = 10;

// The text, cut with an ellipsis where it would be wider than `widthPt` at
// `sizePt` in the report's face: a name in a table's column.
std::string fittedText(const std::string& text, double widthPt, double sizePt);
std::vector<ClassMiss> classMisses(const std::vector<ChildHistoryData>& children);
std::vector<ClassMiss> classMisses(const std::vector<ChildReportData>& children);

}  // namespace tallywick::paper
