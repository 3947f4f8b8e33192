// The worksheets as laid out: the drill's own sheets in the drill's own
// writing, in the order of its boxes, large enough, inside the margins, with
// their foot and their answer key.
#include "paper/worksheet_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "console/clock_ticks.hpp"
#include "drill/generate_problems.hpp"
#include "paper/drill_screens.hpp"
#include "program/drilled_worksheets.hpp"

namespace tallywick::paper {
namespace {

using testing::WrittenProblem;
using testing::WrittenSheet;

std::vector<const Text*> textsOf(const Page& page) {
  std::vector<const Text*> texts;
  for (const Shape& shape : page.shapes)
    if (const auto* text = std::get_if<Text>(&shape)) texts.push_back(text);
  return texts;
}

// The problems of a page in the order they are drawn: first addend, "+",
// second addend, each in the digits' face the columns are counted in.
std::vector<WrittenProblem> problemsOf(const Page& page) {
  std::vector<const Text*> mono;
  for (const Text* text : textsOf(page))
    if (text->face == Face::Digits) mono.push_back(text);
  std::vector<WrittenProblem> problems;
  for (std::size_t i = 0; i + 2 < mono.size(); i += 3) {
    EXPECT_EQ(mono[i + 1]->text, "+");
    problems.push_back({mono[i]->text, mono[i + 2]->text});
  }
  return problems;
}

bool hasText(const Page& page, const std::string& wanted) {
  for (const Text* text : textsOf(page))
    if (text->text == wanted) return true;
  return false;
}

struct SheetCase {
  double seed;
  std::optional<float> largestSum;
  int sheets;
};

// Sums from small to the widest the drill allows, negative and fractional
// largest sums, and a seed as the time of day gives one.
const SheetCase kSheetCases[] = {
    {1, std::nullopt, 3}, {42, 20, 2}, {1234, 7.5F, 2}, {-3, -5, 2}, {99, 1, 2}, {tickTimeOfDay(1'234'567), 9999999, 2},
    {0.5, -4999999, 2},
};

TEST(WorksheetLayout, SheetsAreTheOnesTheDrillShows) {
  for (const SheetCase& c : kSheetCases) {
    SCOPED_TRACE(::testing::Message() << "seed " << c.seed << ", largest sum " << c.largestSum.value_or(10));
    const std::vector<WrittenSheet> shown = testing::sheetsTheDrillShows(c.seed, c.largestSum, c.sheets);
    for (const bool large : {false, true}) {
      WorksheetRequest request;
      request.seed = c.seed;
      request.largestSum = c.largestSum.value_or(kDefaultMaxSum);
      request.sheets = c.sheets;
      request.large = large;
      const Document document = layOutDrilledWorksheets(request);
      const int pagesPerSheet = large ? 2 : 1;
      ASSERT_GE(document.pages.size(), static_cast<std::size_t>(c.sheets * pagesPerSheet));
      for (int k = 0; k < c.sheets; ++k) {
        std::vector<WrittenProblem> printed;
        for (int p = 0; p < pagesPerSheet; ++p) {
          const Page& page = document.pages[static_cast<std::size_t>(k * pagesPerSheet + p)];
          const std::vector<WrittenProblem> onPage = problemsOf(page);
          EXPECT_EQ(onPage.size(), static_cast<std::size_t>(kProblemsPerSheet / pagesPerSheet));
          printed.insert(printed.end(), onPage.begin(), onPage.end());
          EXPECT_TRUE(hasText(page, sheetFoot(c.seed, k + 1))) << "the foot of sheet " << k + 1;
        }
        const WrittenSheet& screen = shown[static_cast<std::size_t>(k)];
        EXPECT_EQ(printed, std::vector<WrittenProblem>(screen.begin(), screen.end()))
            << "sheet " << k + 1 << (large ? ", large" : "");
      }
    }
  }
}

// A page that has shown two sheets prints the third and fourth.
TEST(WorksheetLayout, FromALaterSheet) {
  const std::vector<WrittenSheet> shown = testing::sheetsTheDrillShows(5, std::nullopt, 4);
  WorksheetRequest request;
  request.seed = 5;
  request.sheets = 2;
  request.firstSheet = 3;
  const Document document = layOutDrilledWorksheets(request);
  for (int k = 0; k < 2; ++k) {
    const WrittenSheet& screen = shown[static_cast<std::size_t>(2 + k)];
    EXPECT_EQ(problemsOf(document.pages[static_cast<std::size_t>(k)]),
              std::vector<WrittenProblem>(screen.begin(), screen.end()));
    EXPECT_TRUE(hasText(document.pages[static_cast<std::size_t>(k)], sheetFoot(5, 3 + k)));
  }
  EXPECT_TRUE(hasText(document.pages[2], "Sheet 3"));
  EXPECT_TRUE(hasText(document.pages[2], "Sheet 4"));
}

// What a child writes on: the header's fields, the digits' size, everything
// clear of the margins on both papers, even for the widest sums.
TEST(WorksheetLayout, LegibleAndInsideTheMargins) {
  constexpr double kPrinterMarginPt = 12 * 72 / 25.4;
  for (const PaperSize& paper : {kA4, kLetter}) {
    for (const bool large : {false, true}) {
      for (const float largestSum : {10.0F, 9999999.0F, -4999999.0F}) {
        SCOPED_TRACE(::testing::Message() << paper.name << (large ? " large" : "") << ", largest sum " << largestSum);
        WorksheetRequest request;
        request.seed = 77;
        request.largestSum = largestSum;
        request.sheets = 3;
        request.paper = paper;
        request.large = large;
        const Document document = layOutDrilledWorksheets(request);
        for (const Page& page : document.pages) {
          const bool keyPage = hasText(page, "Answers");
          EXPECT_EQ(page.widthPt, paper.widthPt);
          EXPECT_EQ(page.heightPt, paper.heightPt);
          for (const Text* text : textsOf(page)) {
            // The digits' wider advance (DejaVu Sans's, where Andika is
            // missing); Sans's widest letters as a bound on the rest.
            const double width =
                static_cast<double>(text->text.size()) * text->sizePt * (text->face == Face::Digits ? 0.637 : 0.8);
            double left = text->baseline.x;
            if (text->align == Align::Right) left -= width;
            if (text->align == Align::Centre) left -= width / 2;
            EXPECT_GE(left, kPrinterMarginPt) << text->text;
            EXPECT_LE(left + width, paper.widthPt - kPrinterMarginPt) << text->text;
            EXPECT_GE(text->baseline.y - text->sizePt, kPrinterMarginPt) << text->text;
            EXPECT_LE(text->baseline.y, paper.heightPt - kPrinterMarginPt) << text->text;
            if (text->face == Face::Digits && !keyPage) {
              EXPECT_GE(text->sizePt, large ? kSmallestLargeDigitPt : kSmallestDigitPt) << text->text;
            }
          }
          for (const Shape& shape : page.shapes) {
            if (const auto* rect = std::get_if<Rect>(&shape)) {
              EXPECT_GE(rect->topLeft.x, kPrinterMarginPt);
              EXPECT_GE(rect->topLeft.y, kPrinterMarginPt);
              EXPECT_LE(rect->topLeft.x + rect->width, paper.widthPt - kPrinterMarginPt);
              EXPECT_LE(rect->topLeft.y + rect->height, paper.heightPt - kPrinterMarginPt);
            }
          }
        }
        const Page& first = document.pages.front();
        for (const char* field : {"Name", "Date", "Score", large ? "of 6" : "of 12", "Time"})
          EXPECT_TRUE(hasText(first, field)) << field;
      }
    }
  }
}

// The nominal sizes where the numbers leave room for them.
TEST(WorksheetLayout, DigitsAtTheirFullSizeForSmallSums) {
  for (const bool large : {false, true}) {
    WorksheetRequest request;
    request.seed = 3;
    request.large = large;
    const Document document = layOutDrilledWorksheets(request);
    for (const Text* text : textsOf(document.pages.front()))
      if (text->face == Face::Digits) {
        EXPECT_EQ(text->sizePt, large ? kLargeDigitPt : kDigitPt);
      }
  }
}

TEST(WorksheetLayout, AnswerKeyAfterTheSheets) {
  WorksheetRequest request;
  request.seed = 1234;
  request.largestSum = 20;
  request.sheets = 45;
  const std::vector<ProblemSheet> sheets = drillSheets(1234, 20, 45);
  const Document document = layOutDrilledWorksheets(request);
  // The key pages follow the 45 sheets; a few sheets share each.
  ASSERT_GT(document.pages.size(), 45u);
  const std::size_t keyPages = document.pages.size() - 45;
  EXPECT_LE(keyPages, 5u);
  EXPECT_GE(keyPages, 2u);
  std::vector<std::string> keyTexts;
  for (std::size_t p = 45; p < document.pages.size(); ++p) {
    EXPECT_TRUE(hasText(document.pages[p], "Answers"));
    for (const Text* text : textsOf(document.pages[p])) {
      std::istringstream words(text->text);
      for (std::string word; words >> word;)
        keyTexts.push_back(word);
    }
  }
  const std::vector<std::pair<int, std::vector<std::string>>> key = testing::readAnswerKey(keyTexts);
  ASSERT_EQ(key.size(), 45u);
  for (int k = 0; k < 45; ++k) {
    EXPECT_EQ(key[static_cast<std::size_t>(k)].first, k + 1);
    std::vector<std::string> sums;
    for (int i = 1; i <= kProblemsPerSheet; ++i)
      sums.push_back(std::to_string(static_cast<int>(sheets[static_cast<std::size_t>(k)][i].sum)));
    EXPECT_EQ(key[static_cast<std::size_t>(k)].second, sums) << "sheet " << k + 1;
  }

  request.answerKey = false;
  const Document withoutKey = layOutDrilledWorksheets(request);
  EXPECT_EQ(withoutKey.pages.size(), 45u);
  for (const Page& page : withoutKey.pages)
    EXPECT_FALSE(hasText(page, "Answers"));
}

// Large print halves each sheet: every page is scored out of its own six
// problems and says which half it is, and the key shows each half as its page
// does, two by three under the half's name.
TEST(WorksheetLayout, LargePrintInHalvesAndItsKeyAlike) {
  struct Case {
    bool large;
    std::vector<std::string> parts;  // the name each sheet's pages carry, in order
    std::string outOf;
    std::size_t columns;  // of each part's sums in the key
    std::size_t rows;
  };
  const Case cases[] = {{false, {""}, "of 12", 4, 3}, {true, {"part 1 of 2", "part 2 of 2"}, "of 6", 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.large ? "large" : "regular");
    WorksheetRequest request;
    request.seed = 8;
    request.largestSum = 20;
    request.sheets = 3;
    request.large = c.large;
    const Document document = layOutDrilledWorksheets(request);
    const std::size_t sheetPages = 3 * c.parts.size();
    ASSERT_EQ(document.pages.size(), sheetPages + 1);
    for (std::size_t p = 0; p < sheetPages; ++p) {
      const Page& page = document.pages[p];
      EXPECT_TRUE(hasText(page, c.outOf)) << "page " << p + 1;
      EXPECT_FALSE(hasText(page, c.large ? "of 12" : "of 6")) << "page " << p + 1;
      for (std::size_t k = 0; k < c.parts.size(); ++k) {
        if (!c.parts[k].empty()) {
          EXPECT_EQ(hasText(page, c.parts[k]), k == p % c.parts.size()) << "page " << p + 1;
        }
      }
    }
    // The key's sums after each part's name (or the sheet's, in one part).
    const std::vector<const Text*> key = textsOf(document.pages.back());
    std::vector<std::vector<const Text*>> parts;
    for (const Text* text : key) {
      const bool starts = c.large ? text->text.starts_with("part ") : text->text.starts_with("Sheet ");
      if (starts) parts.emplace_back();
      if (!parts.empty() && text->face == Face::Digits) parts.back().push_back(text);
    }
    ASSERT_EQ(parts.size(), 3 * c.parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
      std::set<double> xs;
      std::set<double> ys;
      for (const Text* sum : parts[k]) {
        xs.insert(sum->baseline.x);
        ys.insert(sum->baseline.y);
      }
      EXPECT_EQ(parts[k].size(), static_cast<std::size_t>(kProblemsPerSheet) / c.parts.size()) << "part " << k;
      EXPECT_EQ(xs.size(), c.columns) << "part " << k;
      EXPECT_EQ(ys.size(), c.rows) << "part " << k;
    }
  }
}

TEST(WorksheetLayout, SeedTextGivesTheSeedBack) {
  const struct {
    double seed;
    const char* text;
  } cases[] = {{1, "1"},        {1234, "1234"},         {-2.5, "-2.5"}, {0.1, "0.1"}, {45678.12, "45678.12"},
               {1e20, "1e+20"}, {16777217, "16777216"}, {1e39, "1e+39"}};
  for (const auto& c : cases)
    EXPECT_EQ(seedText(c.seed), c.text) << c.seed;
  // Every seed the time of day can give, a tick in every thousand.
  for (std::int64_t tick = 0; tick < 1'573'040; tick += 997) {
    const double seed = tickTimeOfDay(tick);
    ASSERT_EQ(static_cast<float>(std::strtod(seedText(seed).c_str(), nullptr)), static_cast<float>(seed)) << seed;
  }
}

TEST(PaperSize, ByNameAndFromTheSystem) {
  EXPECT_EQ(paperSizeNamed("a4")->name, "A4");
  EXPECT_EQ(paperSizeNamed("A4")->name, "A4");
  EXPECT_EQ(paperSizeNamed("Letter")->name, "Letter");
  EXPECT_FALSE(paperSizeNamed("a3"));
  EXPECT_FALSE(paperSizeNamed(""));
  const struct {
    const char* libpaper;
    std::optional<std::pair<int, int>> localeMm;
    std::string_view expected;
  } cases[] = {
      {nullptr, std::nullopt, "A4"},
      {nullptr, std::pair{210, 297}, "A4"},
      {nullptr, std::pair{216, 279}, "Letter"},
      {"letter", std::pair{210, 297}, "Letter"},  // libpaper's setting first
      {"a4", std::pair{216, 279}, "A4"},
      {"legal", std::nullopt, "A4"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(paperSizeFrom(c.libpaper, c.localeMm).name, c.expected) << (c.libpaper ? c.libpaper : "none");
}

}  // namespace
}  // namespace tallywick::paper
