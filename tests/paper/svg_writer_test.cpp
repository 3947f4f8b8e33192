// The SVG the web page shows and prints: well-formed for an XML parser other
// than ours, sized in points, every shape and text of the page in it.
#include "paper/svg_writer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "paper/drill_screens.hpp"
#include "paper/worksheet_layout.hpp"
#include "program/drilled_worksheets.hpp"

namespace tallywick::paper {
namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// What Python's own XML parser makes of it: the root's size, or the error.
std::string parsedBySomeoneElse(const std::string& svg) {
  // The process id keeps test programs running side by side from overwriting each other's file.
  const std::string path = ::testing::TempDir() + "tallywick_svg_" + std::to_string(::getpid()) + ".svg";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Python opens it.
  std::ofstream(path) << svg;
  // With standard error joined to the output, a parse failure comes back as text and shows up in
  // the caller's failed comparison.
  const std::string out = testing::commandOutput(
      "python3 -c 'import sys, xml.dom.minidom as m; r = m.parse(sys.argv[1]).documentElement; "
      "print(r.tagName, r.getAttribute(\"width\"), r.getAttribute(\"height\"), "
      "len(r.getElementsByTagName(\"text\")))' '" +
      path + "' 2>&1");
  std::remove(path.c_str());
  return out;
}

TEST(SvgWriter, EveryShapeOfAPage) {
  Page page;
  page.widthPt = 200;
  page.heightPt = 100;
  page.shapes.emplace_back(Line{{1, 2}, {3, 4.5}, 0.75, {1, 0, 0}});
  page.shapes.emplace_back(Polyline{{{0, 0}, {10, 10}, {20, 0}}, 1, {0, 0, 1}, true});
  Rect rect;
  rect.topLeft = {5, 6};
  rect.width = 7;
  rect.height = 8;
  rect.filled = true;
  rect.fill = {0, 0.5, 0};
  // Holds the characters XML reserves, so the title is only right if the writer escapes them.
  rect.title = "3 + 4 < 8 & \"so\"";
  page.shapes.emplace_back(rect);
  page.shapes.emplace_back(Circle{{50, 50}, 3, true, {0, 0, 0}});
  Text text;
  text.baseline = {100, 40};
  text.text = "Tom & <Jerry>";
  text.sizePt = 18;
  text.face = Face::MonoBold;
  text.align = Align::Right;
  page.shapes.emplace_back(text);

  const std::string svg = svgOfPage(page, "a page");
  // Tag, width, height and number of text elements: the one Text gives 1, as the rectangle's title
  // is a title element and is not counted.
  EXPECT_EQ(parsedBySomeoneElse(svg), "svg 200pt 100pt 1\n");
  EXPECT_NE(svg.find("viewBox=\"0 0 200 100\""), std::string::npos);
  EXPECT_NE(svg.find("<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4.5\" stroke=\"rgb(255,0,0)\" stroke-width=\"0.75\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("points=\"0,0 10,10 20,0\""), std::string::npos);
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
  EXPECT_NE(svg.find("<title>3 + 4 &lt; 8 &amp; &quot;so&quot;</title>"), std::string::npos);
  // Half green is 0.5 * 255 = 127.5, written rounded up to 128.
  EXPECT_NE(svg.find("fill=\"rgb(0,128,0)\""), std::string::npos);
  EXPECT_NE(svg.find("<circle cx=\"50\" cy=\"50\" r=\"3\""), std::string::npos);
  EXPECT_NE(svg.find(">Tom &amp; &lt;Jerry&gt;</text>"), std::string::npos);
  EXPECT_NE(svg.find("text-anchor=\"end\""), std::string::npos);
  EXPECT_NE(svg.find("font-weight=\"bold\""), std::string::npos);
  EXPECT_NE(svg.find("font-size=\"18\""), std::string::npos);
}

// A worksheet and its key, one page below the other.
TEST(SvgWriter, AWholeDocument) {
  WorksheetRequest request;
  request.seed = 1;
  request.sheets = 2;
  const Document document = layOutDrilledWorksheets(request);
  // Two sheets and one page of answers. The height below is worked out for three pages, so another
  // count ends the test here.
  ASSERT_EQ(document.pages.size(), 3u);
  const std::string svg = svgOfDocument(document);
  // Gaps lie only between pages, so three pages have two.
  const double height = 3 * kA4.heightPt + 2 * kSvgPageGapPt;
  char expectedHeight[32];
  std::snprintf(expectedHeight, sizeof expectedHeight, "%.2fpt", height);
  // Counted from the laid-out shapes, so a text the writer drops or doubles makes the parser's
  // count differ.
  int texts = 0;
  for (const Page& page : document.pages)
    for (const Shape& shape : page.shapes)
      texts += std::holds_alternative<Text>(shape) ? 1 : 0;
  EXPECT_EQ(parsedBySomeoneElse(svg),
            "svg 595.28pt " + std::string(expectedHeight) + " " + std::to_string(texts) + "\n");
  // One root element around the document and one nested for each of its three pages.
  EXPECT_EQ(occurrences(svg, "<svg"), 4);
  EXPECT_NE(svg.find("<title>Tallywick worksheets, seed 1</title>"), std::string::npos);
  EXPECT_NE(svg.find(">seed 1, sheet 2</text>"), std::string::npos);
  // Each page on white paper, whatever the web page around it.
  EXPECT_EQ(occurrences(svg, "fill=\"white\""), 3);
}

}  // namespace
}  // namespace tallywick::paper
