/*
 * Turns laid-out pages into SVG text by appending markup to a single string. A page becomes a
 * white background and then its shapes in list order, so a later shape covers an earlier one. Each
 * shape is dispatched by its type to the matching overload of one visitor, which builds its
 * attributes from a few small formatting helpers. A single page gets its own SVG root, while a
 * document nests one inner svg element per page inside a shared root. Coordinates stay in points
 * throughout.
 */
#include "paper/svg_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <variant>

namespace tallywick::paper {

namespace {

// Two decimals are a hundredth of a point, far below what a printer shows.
std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text(buffer);
  // The point that "%.2f" writes ends the trimming, so zeros of the whole part survive: 12.50
  // becomes 12.5, and 100.00 becomes "100." and then 100.
  while (text.back() == '0')
    text.pop_back();
  if (text.back() == '.') text.pop_back();
  // A tiny negative such as -0.004 prints as -0.00 and would be left as "-0" after the trimming.
  if (text == "-0") text = "0";
  return text;
}

// Works byte by byte; the four characters replaced are ASCII, so the bytes of a longer UTF-8
// character pass through unchanged.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Channels run from 0 to 1 and are clamped before scaling, so 0.75 gives 191 and 1.2 gives 255.
std::string colour(const Colour& c) {
  const auto channel = [](double v) {
    return std::to_string(static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
  };
  return "rgb(" + channel(c.red) + "," + channel(c.green) + "," + channel(c.blue) + ")";
}

// The value goes in as it is, so it must hold no double quote, & or <. Callers pass numbers,
// colours and fixed words; free text goes through escaped() into element content instead.
std::string attribute(std::string_view name, const std::string& value) {
  return " " + std::string(name) + "=\"" + value + "\"";
}

// Holds a reference, so even the const visitor appends to the caller's string.
struct ShapeWriter {
  std::string& out;

  void operator()(const Line& line) const {
    out += "<line" + attribute("x1", number(line.from.x)) + attribute("y1", number(line.from.y)) +
           attribute("x2", number(line.to.x)) + attribute("y2", number(line.to.y)) +
           attribute("stroke", colour(line.colour)) + attribute("stroke-width", number(line.width)) + "/>\n";
  }

  void operator()(const Polyline& polyline) const {
    std::string points;
    for (const Point& p : polyline.points) {
      if (!points.empty()) points += ' ';
      points += number(p.x) + "," + number(p.y);
    }
    // Without fill "none" SVG would fill the area the line encloses with black.
    out += "<polyline" + attribute("points", points) + attribute("fill", "none") +
           attribute("stroke", colour(polyline.colour)) + attribute("stroke-width", number(polyline.width));
    if (polyline.dashed) out += attribute("stroke-dasharray", number(3 * polyline.width));
    out += "/>\n";
  }

  void operator()(const Rect& rect) const {
    out += "<rect" + attribute("x", number(rect.topLeft.x)) + attribute("y", number(rect.topLeft.y)) +
           attribute("width", number(rect.width)) + attribute("height", number(rect.height)) +
           attribute("fill", rect.filled ? colour(rect.fill) : "none");
    if (rect.strokeWidth > 0)
      out += attribute("stroke", colour(rect.stroke)) + attribute("stroke-width", number(rect.strokeWidth));
    if (rect.title.empty()) {
      out += "/>\n";
    } else {
      out += "><title>" + escaped(rect.title) + "</title></rect>\n";
    }
  }

  void operator()(const Circle& circle) const {
    out += "<circle" + attribute("cx", number(circle.centre.x)) + attribute("cy", number(circle.centre.y)) +
           attribute("r", number(circle.radius));
    if (circle.filled) {
      out += attribute("fill", colour(circle.colour)) + "/>\n";
    } else {
      // With no stroke-width given, SVG's default of 1 applies, which is one point here.
      out += attribute("fill", "none") + attribute("stroke", colour(circle.colour)) + "/>\n";
    }
  }

  void operator()(const Text& text) const {
    const bool mono = text.face == Face::Mono || text.face == Face::MonoBold;
    const bool bold = text.face == Face::SansBold || text.face == Face::MonoBold;
    // The fonts the PDF embeds first, then what a browser without them has.
    const char* family = text.face == Face::Digits ? "Andika, 'DejaVu Sans', Verdana, sans-serif"
                         : mono                    ? "'DejaVu Sans Mono', monospace"
                                                   : "'DejaVu Sans', Verdana, sans-serif";
    const char* anchor = text.align == Align::Left ? "start" : text.align == Align::Centre ? "middle" : "end";
    out += "<text" + attribute("x", number(text.baseline.x)) + attribute("y", number(text.baseline.y)) +
           attribute("font-family", family) + attribute("font-size", number(text.sizePt)) +
           attribute("text-anchor", anchor) + attribute("fill", colour(text.colour));
    if (bold) out += attribute("font-weight", "bold");
    // Right-aligned numbers line up only in digits of one width.
    if (text.face == Face::Digits) out += attribute("font-variant-numeric", "tabular-nums");
    // Keeps leading and repeated spaces, which SVG would otherwise collapse.
    out += " xml:space=\"preserve\">" + escaped(text.text) + "</text>\n";
  }
};

void writeShapes(std::string& out, const Page& page) {
  // Paper is white whatever the page around it is.
  out += "<rect" + attribute("width", number(page.widthPt)) + attribute("height", number(page.heightPt)) +
         attribute("fill", "white") + "/>\n";
  const ShapeWriter writer{out};
  for (const Shape& shape : page.shapes)
    std::visit(writer, shape);
}

// The viewBox repeats the size without its unit, which makes one user unit one point.
std::string openSvg(double width, double height) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\"" + attribute("width", number(width) + "pt") +
         attribute("height", number(height) + "pt") +
         attribute("viewBox", "0 0 " + number(width) + " " + number(height)) + ">\n";
}

}  // namespace

std::string svgOfPage(const Page& page, const std::string& title) {
  std::string out = openSvg(page.widthPt, page.heightPt);
  if (!title.empty()) out += "<title>" + escaped(title) + "</title>\n";
  writeShapes(out, page);
  out += "</svg>\n";
  return out;
}

std::string svgOfDocument(const Document& document) {
  double width = 0;
  double height = 0;
  for (const Page& page : document.pages) {
    width = std::max(width, page.widthPt);
    height += page.heightPt;
  }
  // Gaps lie only between pages: three pages 800 high give 2400 + 36. The test also keeps size() -
  // 1 from wrapping round when there are no pages.
  if (document.pages.size() > 1) height += kSvgPageGapPt * static_cast<double>(document.pages.size() - 1);
  std::string out = openSvg(width, height);
  if (!document.title.empty()) out += "<title>" + escaped(document.title) + "</title>\n";
  double y = 0;
  for (const Page& page : document.pages) {
    // A nested svg starts its own coordinates at its top left corner, so the shapes need no
    // shifting by y.
    out += "<svg" + attribute("y", number(y)) + attribute("width", number(page.widthPt)) +
           attribute("height", number(page.heightPt)) + ">\n";
    writeShapes(out, page);
    out += "</svg>\n";
    y += page.heightPt + kSvgPageGapPt;
  }
  out += "</svg>\n";
  return out;
}

}  // namespace tallywick::paper
