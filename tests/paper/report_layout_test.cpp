#include "paper/report_layout.hpp"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "history/time_stamp.hpp"
#include "mastery/made_up_history.hpp"
#include "mastery/mastery_map.hpp"
#include "paper/svg_writer.hpp"

namespace tallywick::paper {
namespace {

using mastery::FactState;
using testing::keptAnswersOf;
using testing::MadeUpAnswer;
using testing::MadeUpSheet;

// One element of the SVG as libxml2 reads it: its name, its attributes and
// the text of its <title> child or of itself.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string title;
  std::string text;
};

std::vector<Element> elementsOf(const std::string& svg) {
  std::vector<Element> elements;
  xmlDocPtr document = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "report.svg", nullptr, XML_PARSE_NONET);
  EXPECT_NE(document, nullptr) << "not well-formed XML";
  if (document == nullptr) return elements;
  const auto contentOf = [](xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
  };
  for (xmlNodePtr node = xmlDocGetRootElement(document)->children; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    Element element;
    element.name = reinterpret_cast<const char*>(node->name);
    for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next)
      element.attributes[reinterpret_cast<const char*>(a->name)] = contentOf(reinterpret_cast<xmlNodePtr>(a));
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
      if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, BAD_CAST "title"))
        element.title = contentOf(child);
    if (element.name == "text") element.text = contentOf(node);
    elements.push_back(element);
  }
  xmlFreeDoc(document);
  return elements;
}

std::string svgColour(Colour c) {
  const auto channel = [](double v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
  return "rgb(" + channel(c.red) + "," + channel(c.green) + "," + channel(c.blue) + ")";
}

// The cells of the map: the rectangles whose title names a fact.
std::map<mastery::Fact, Element> cellsOf(const std::vector<Element>& elements) {
  static const std::regex kFact(R"(^(\d+) \+ (\d+): .*)");
  std::map<mastery::Fact, Element> cells;
  std::smatch match;
  for (const Element& element : elements)
    if (element.name == "rect" && std::regex_match(element.title, match, kFact))
      cells[{std::stof(match[1]), std::stof(match[2])}] = element;
  return cells;
}

// A cell for every fact the generator can ask, up to sums of 20, and none
// for a fact it cannot.
TEST(ReportMap, ACellForEveryFactInRange) {
  for (const float largestSum : {2.0f, 5.0f, 10.0f, 12.0f, 20.0f, 35.0f}) {
    SCOPED_TRACE(largestSum);
    const mastery::Mastery known = mastery::masteryOf(keptAnswersOf({{{{1, 1}}, largestSum}}));
    const std::map<mastery::Fact, Element> cells = cellsOf(elementsOf(svgOfPage(masteryMapPage(known))));
    std::set<mastery::Fact> expected;
    for (float first = 0; first <= 20; ++first)
      for (float second = 0; first + second <= 20; ++second)
        if (mastery::factInRange({first, second}, largestSum)) expected.insert({first, second});
    std::set<mastery::Fact> drawn;
    for (const auto& [fact, element] : cells)
      drawn.insert(fact);
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(drawn.size(), largestSum <= 20 ? mastery::factCountInRange(largestSum) : 231);
  }
}

// Each cell is filled with its state's colour, says its state and counts in
// its title, and carries its state's sign beside the colour.
TEST(ReportMap, CellsShowTheirState) {
  const std::vector<MadeUpSheet> sheets = {
      {{{7, 5, false, 1}, {7, 5, true, 1}, {7, 5, true, 1}, {7, 5, false, 1}, {3, 3, true, 1}, {2, 2, true, 9}}, 12},
      {{{3, 3, true, 1}, {1, 1, true, 1}, {1, 2, true, 1}, {2, 1, true, 1}, {1, 3, true, 1}}, 12}};
  const mastery::Mastery known = mastery::masteryOf(keptAnswersOf(sheets));
  const std::vector<Element> elements = elementsOf(svgOfPage(masteryMapPage(known)));
  const std::map<mastery::Fact, Element> cells = cellsOf(elements);
  struct Case {
    mastery::Fact fact;
    FactState state;
    std::string title;
  };
  const Case cases[] = {
      {{7, 5}, FactState::Missed, "7 + 5: missed, 4 answers, 2 right"},
      {{3, 3}, FactState::Known, "3 + 3: known, 2 answers, 2 right"},
      {{2, 2}, FactState::Slow, "2 + 2: slow, 1 answer, 1 right"},
      {{0, 9}, FactState::NotSeen, "0 + 9: not seen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(cells.contains(c.fact));
    const Element& cell = cells.at(c.fact);
    EXPECT_EQ(cell.title, c.title);
    EXPECT_EQ(cell.attributes.at("fill"), svgColour(lookOf(c.state).fill));
    // The sign stands at the middle of the cell.
    const double middleX = std::stod(cell.attributes.at("x")) + std::stod(cell.attributes.at("width")) / 2;
    const double top = std::stod(cell.attributes.at("y"));
    const double bottom = top + std::stod(cell.attributes.at("height"));
    int signs = 0;
    for (const Element& e : elements) {
      if (e.name != "text" || std::abs(std::stod(e.attributes.at("x")) - middleX) > 0.6) continue;
      const double y = std::stod(e.attributes.at("y"));
      if (y < top || y > bottom) continue;
      ++signs;
      EXPECT_EQ(e.text, std::string(1, mastery::stateSign(c.state)));
      EXPECT_EQ(e.attributes.at("fill"), svgColour(lookOf(c.state).sign));
    }
    EXPECT_EQ(signs, 1);
  }
  // The legend names every state.
  std::set<std::string> texts;
  for (const Element& e : elements)
    texts.insert(e.text);
  for (const char* name : {"known", "slow", "missed", "not seen"})
    EXPECT_TRUE(texts.contains(name)) << name;
}

double luminance(Colour c) {
  const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

double contrast(Colour a, Colour b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every sign reads against its cell at AA's 4.5 : 1; the states differ in
// colour and in sign, so neither is the only cue.
TEST(ReportMap, SignsMeetAAContrast) {
  const auto states = mastery::kStatesBestFirst;
  std::set<std::string> fills;
  std::set<char> signs;
  for (const FactState state : states) {
    SCOPED_TRACE(mastery::stateName(state));
    EXPECT_GE(contrast(lookOf(state).sign, lookOf(state).fill), 4.5);
    // A white cell is told from the paper by its outline.
    if (state == FactState::NotSeen) {
      EXPECT_GE(contrast(lookOf(state).outline, Colour{1, 1, 1}), 3.0);
    }
    fills.insert(svgColour(lookOf(state).fill));
    signs.insert(mastery::stateSign(state));
  }
  EXPECT_EQ(fills.size(), mastery::kFactStateCount);
  EXPECT_EQ(signs.size(), mastery::kFactStateCount);
}

KeptSheet sheetOn(const std::string& day, float largestSum, float score, std::int16_t seconds,
                  SheetEnd end = SheetEnd::AllJudged) {
  KeptSheet sheet;
  sheet.child = "Ada";
  sheet.started = day + "T09:00:00+01:00";
  sheet.largestSum = largestSum;
  sheet.score = score;
  sheet.elapsedSeconds = seconds;
  sheet.end = end;
  return sheet;
}

// The chart: a point per finished sheet in each panel, hollow for a sheet
// that does not count; a shaded gap for days without practice; a mark where
// the largest sum changed.
TEST(ReportChart, GapsSumsAndPoints) {
  const std::vector<KeptSheet> sheets = {
      sheetOn("2027-01-04", 10, 9, 60),  sheetOn("2027-01-04", 10, 11, 50),
      sheetOn("2027-01-05", 10, 12, 40), sheetOn("2027-01-08", 12, 10, 70, SheetEnd::Esc),
      sheetOn("2027-01-09", 12, 12, 45), sheetOn("2027-02-28", 12, 12, 30),
  };
  KeptSheet running = sheetOn("2027-01-09", 12, 0, 0, SheetEnd::Running);
  running.score.reset();
  running.elapsedSeconds.reset();
  std::vector<KeptSheet> all = sheets;
  all.push_back(running);
  const std::vector<Element> elements = elementsOf(svgOfPage(progressChartPage(all, 500)));
  int filled = 0;
  int hollow = 0;
  int dashed = 0;
  std::multiset<std::string> gaps;
  std::set<std::string> texts;
  for (const Element& e : elements) {
    if (e.name == "circle") (e.attributes.at("fill") == "none" ? hollow : filled) += 1;
    if (e.name == "polyline" && e.attributes.contains("stroke-dasharray")) ++dashed;
    if (e.name == "rect" && !e.title.empty()) gaps.insert(e.title);
    if (e.name == "text") texts.insert(e.text);
  }
  EXPECT_EQ(filled, 2 * 5);
  EXPECT_EQ(hollow, 2 * 1) << "the sheet left by Esc";
  EXPECT_EQ(dashed, 2) << "the first largest sum and its change";
  EXPECT_TRUE(texts.contains("sum 10"));
  EXPECT_TRUE(texts.contains("sum 12"));
  EXPECT_EQ(gaps.count("no practice for 2 days"), 2u) << "both panels";
  EXPECT_EQ(gaps.count("no practice for 49 days"), 2u);
  EXPECT_EQ(gaps.size(), 4u);
  EXPECT_TRUE(texts.contains("2027-01-04"));
  EXPECT_TRUE(texts.contains("2027-02-28"));
  EXPECT_TRUE(texts.contains("Score of 12"));
  EXPECT_TRUE(texts.contains("Time in seconds"));
}

// Hundreds of sheets: each still a point, and the line follows each day's
// mean, one point of it a day.
TEST(ReportChart, ManySheetsLineTheDaysMeans) {
  std::vector<KeptSheet> sheets;
  for (int day = 1; day <= 10; ++day)
    for (int k = 0; k < 40; ++k)
      sheets.push_back(sheetOn("2027-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day), 10,
                               static_cast<float>(k % 2 == 0 ? 12 : 6), static_cast<std::int16_t>(30 + k)));
  int circles = 0;
  std::vector<std::size_t> lineLengths;
  for (const Element& e : elementsOf(svgOfPage(progressChartPage(sheets, 500)))) {
    if (e.name == "circle") ++circles;
    if (e.name == "polyline" && !e.attributes.contains("stroke-dasharray")) {
      const std::string& points = e.attributes.at("points");
      lineLengths.push_back(static_cast<std::size_t>(std::count(points.begin(), points.end(), ' ') + 1));
    }
  }
  EXPECT_EQ(circles, 2 * 400);
  EXPECT_EQ(lineLengths, (std::vector<std::size_t>{10, 10})) << "score, then time";
}

// Thousands of sheets: each day drawn as one, its mean on the line and a
// thin range from its lowest value to its highest, so the chart's memory
// follows the days, not the sheets.
TEST(ReportChart, BeyondThousandsOfSheetsEachDayAsOne) {
  struct Case {
    std::size_t perDay;
    std::size_t circles;  // in both panels
    std::size_t ranges;
  };
  const std::size_t days = 10;
  const std::size_t many = kMostSheetsDrawnOneByOne / days + 1;
  for (const Case& c : {Case{40, 2 * 40 * days, 0}, Case{many, 2 * days, 2 * days}}) {
    SCOPED_TRACE(c.perDay);
    ChartData chart;
    for (std::size_t day = 1; day <= days; ++day)
      for (std::size_t k = 0; k < c.perDay; ++k)
        addToChart(chart, sheetOn("2027-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day), 10,
                                  static_cast<float>(k % 2 == 0 ? 12 : 6), static_cast<std::int16_t>(30 + k % 50)));
    EXPECT_EQ(chart.count, days * c.perDay);
    std::size_t circles = 0;
    std::size_t ranges = 0;
    std::vector<std::string> means;
    for (const Element& e : elementsOf(svgOfPage(progressChartPageOf(chart, 500)))) {
      if (e.name == "circle") ++circles;
      if (e.name == "line" && e.attributes.at("stroke") == "rgb(204,204,204)") ++ranges;
      if (e.name == "polyline" && !e.attributes.contains("stroke-dasharray"))
        means.push_back(e.attributes.at("points"));
    }
    EXPECT_EQ(circles, c.circles);
    EXPECT_EQ(ranges, c.ranges);
    ASSERT_EQ(means.size(), 2u) << "score, then time";
    EXPECT_EQ(std::count(means[0].begin(), means[0].end(), ' ') + 1, static_cast<long>(days));
  }
}

// Years of days: each point stands for a stretch of days, so the chart has
// at most a thousand points across however long the history, and still
// spans it from its first date to its last.
TEST(ReportChart, YearsOfDaysInStretches) {
  ChartData chart;
  const std::int64_t first = *dayNumber("2027-01-01");
  const std::int64_t days = 3000;
  for (std::int64_t day = 0; day < days; ++day)
    for (int k = 0; k < 2; ++k)
      addToChart(chart, sheetOn(dateOfDay(first + day), 10, 12, 40));
  EXPECT_EQ(chart.count, static_cast<std::size_t>(2 * days));
  EXPECT_LE(chart.days.size(), kMostPointsAcross);
  EXPECT_EQ(chart.daysPerPoint, 4);
  std::size_t circles = 0;
  std::set<std::string> texts;
  for (const Element& e : elementsOf(svgOfPage(progressChartPageOf(chart, 500)))) {
    if (e.name == "circle") ++circles;
    if (e.name == "text") texts.insert(e.text);
  }
  EXPECT_EQ(circles, 2 * chart.days.size());
  EXPECT_TRUE(texts.contains("2027-01-01"));
  EXPECT_TRUE(texts.contains(dateOfDay(first + days - 1)));
}

TEST(ReportChart, NoSheetYet) {
  const std::vector<Element> elements = elementsOf(svgOfPage(progressChartPage({}, 400)));
  bool said = false;
  for (const Element& e : elements)
    said = said || e.text == "No sheet done yet.";
  EXPECT_TRUE(said);
}

ChildHistoryData childOf(const std::string& name, const std::vector<MadeUpSheet>& sheets) {
  ChildHistoryData child;
  child.child = name;
  child.answers = keptAnswersOf(sheets, name);
  for (const KeptAnswer& answer : child.answers) {
    if (!child.sheets.empty() && child.sheets.back().started == answer.sheet.started) continue;
    child.sheets.push_back(sheetOn(answer.sheet.started.substr(0, 10), answer.sheet.largestSum, 10, 40));
    child.sheets.back().child = name;
    child.sheets.back().started = answer.sheet.started;
  }
  return child;
}

// The class's misses: most often wrong first, with how many children missed
// each; at most ten.
TEST(ClassReport, MissesOfTheClass) {
  std::vector<MadeUpAnswer> many;
  for (float k = 0; k < 9; ++k)
    many.push_back({k, 1, false, 1});
  const std::vector<ChildHistoryData> children = {
      childOf("Ada", {{{{7, 5, false}, {7, 5, false}, {3, 4, false}, {3, 4, true}}, 12}}),
      childOf("Ben", {{{{7, 5, false}, {3, 4, false}, {6, 2, false}}, 12}}),
      childOf("Cy", {{many, 12}, {{{3, 4, false}}, 12}}),
  };
  const std::vector<ClassMiss> misses = classMisses(children);
  ASSERT_EQ(misses.size(), kClassMissesShown);
  EXPECT_EQ(misses[0].fact, (mastery::Fact{3, 4}));
  EXPECT_EQ(misses[0].wrong, 3);
  EXPECT_EQ(misses[0].children, 3);
  EXPECT_EQ(misses[0].names, (std::vector<std::string>{"Ada", "Ben", "Cy"}));
  EXPECT_EQ(misses[1].fact, (mastery::Fact{7, 5}));
  EXPECT_EQ(misses[1].wrong, 3);
  EXPECT_EQ(misses[1].children, 2);
  EXPECT_EQ(misses[1].names, (std::vector<std::string>{"Ada", "Ben"}));
  for (std::size_t k = 2; k < misses.size(); ++k) {
    EXPECT_EQ(misses[k].wrong, 1);
    EXPECT_EQ(misses[k].children, 1);
    EXPECT_EQ(misses[k].names.size(), 1u);
  }

  const Document document = classReport(children, kLetter, 0);
  ASSERT_EQ(document.pages.size(), 4u) << "the class, then each child";
  std::set<std::string> texts;
  for (const Element& e : elementsOf(svgOfPage(document.pages[0])))
    texts.insert(e.text);
  for (const char* text :
       {"The class: 3 children", "Ada", "Ben", "Cy", "The ten facts the class misses most", "3 + 4", "3 times wrong",
        "by 3 of 3 children", "Ada, Ben, Cy", "Ada, Ben", "Who misses which of them"})
    EXPECT_TRUE(texts.contains(text)) << text;
  for (const Page& page : document.pages) {
    EXPECT_EQ(page.widthPt, kLetter.widthPt);
    EXPECT_EQ(page.heightPt, kLetter.heightPt);
  }
}

// Who misses what, child by child: a row for each child and a column for
// each sum the class misses most, with the times that child got it wrong.
TEST(ClassReport, TableOfChildrenByTheirMissedSums) {
  const std::vector<ChildHistoryData> children = {
      childOf("Ada", {{{{7, 5, false}, {7, 5, false}, {3, 4, true}}, 12}}),
      childOf("Ben", {{{{3, 4, false}, {7, 5, true}}, 12}}),
  };
  const Document document = classReport(children, kA4, 0);
  const std::vector<Element> elements = elementsOf(svgOfPage(document.pages[0]));
  // The table's texts after its title, row by row in the order drawn.
  std::vector<std::string> table;
  bool inTable = false;
  for (const Element& e : elements) {
    if (e.name != "text") continue;
    if (inTable) table.push_back(e.text);
    inTable = inTable || e.text == "Who misses which of them";
  }
  EXPECT_EQ(table, (std::vector<std::string>{"Child", "7 + 5", "3 + 4", "Ada", "2", "-", "Ben", "-", "1"}));
}

// A name too wide for its column is cut with an ellipsis on the class's page,
// and whole on the child's own; a file that gave no child is named there.
TEST(ClassReport, LongNamesCutOnlyInTheTables) {
  const std::string longName = "Bartholomew Maximilian Fitzgerald-Worthington of the Western Isles";
  const std::vector<ChildHistoryData> children = {
      childOf(longName, {{{{7, 5, false}}, 12}}),
      childOf("Ada", {{{{7, 5, false}}, 12}}),
  };
  const Document document = classReport(children, kA4, 0, {"\"empty.csv\" holds no answers: left out"});
  std::vector<std::string> classTexts;
  for (const Element& e : elementsOf(svgOfPage(document.pages[0])))
    if (e.name == "text") classTexts.push_back(e.text);
  EXPECT_EQ(std::count(classTexts.begin(), classTexts.end(), longName), 0) << "never whole in a table";
  // Each place's text up to its ellipsis is the name's beginning: in the
  // list of children, behind 7 + 5 (where Ada's name still follows), and in
  // the table.
  int cut = 0;
  bool adaAfterIt = false;
  for (const std::string& text : classTexts) {
    const std::size_t ellipsis = text.find("\u2026");
    if (ellipsis == std::string::npos || !longName.starts_with(text.substr(0, ellipsis))) continue;
    ++cut;
    adaAfterIt = adaAfterIt || text.substr(ellipsis) == "\u2026, Ada";
  }
  EXPECT_EQ(cut, 3);
  EXPECT_TRUE(adaAfterIt) << "a long name hides no name after it";
  EXPECT_NE(std::find(classTexts.begin(), classTexts.end(), "\"empty.csv\" holds no answers: left out"),
            classTexts.end());
  std::string title;
  for (const Element& e : elementsOf(svgOfPage(document.pages[1])))
    if (e.name == "text" && e.attributes.at("font-size") == "16") title += (title.empty() ? "" : " ") + e.text;
  EXPECT_EQ(title, "Progress of " + longName);
}

// Everything of one child's page stays on the paper, A4 and Letter, for the
// largest grid and the most bands.
TEST(ChildReport, FitsThePage) {
  std::vector<MadeUpAnswer> answers;
  for (float k = 0; k < 12; ++k)
    answers.push_back({k, 20 - k, k > 5, 2});
  for (const PaperSize paper : {kA4, kLetter}) {
    for (const float largestSum : {10.0f, 20.0f, 5000.0f}) {
      SCOPED_TRACE(largestSum);
      const Document document = childReport(childOf("Ada", {{answers, largestSum}, {answers, largestSum}}), paper, 0);
      ASSERT_EQ(document.pages.size(), 1u);
      const std::vector<Element> elements = elementsOf(svgOfPage(document.pages[0]));
      EXPECT_EQ(cellsOf(elements).size(), largestSum <= 20 ? mastery::factCountInRange(largestSum) : 231);
      for (const Element& e : elements) {
        if (!e.attributes.contains("x") || !e.attributes.contains("y")) continue;
        EXPECT_GE(std::stod(e.attributes.at("x")), 0) << e.name << " " << e.text;
        EXPECT_LE(std::stod(e.attributes.at("x")), paper.widthPt - 20) << e.name << " " << e.text;
        EXPECT_LE(std::stod(e.attributes.at("y")), paper.heightPt - 20) << e.name << " " << e.text;
      }
    }
  }
  const Document empty = childReport(ChildHistoryData{"Ada", {}, {}}, kA4, 0);
  bool said = false;
  for (const Element& e : elementsOf(svgOfPage(empty.pages[0])))
    said = said || e.text == "No history is kept for Ada yet.";
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace tallywick::paper
