// A printed page as a list of shapes and texts in points (1/72 inch), with
// the origin at the top left and y growing downwards. Laid out once; drawn by
// cairo natively (PDF, SVG, PNG) and written as SVG for the web page, so the
// paper and the screen's views cannot drift apart.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace tallywick::paper {

struct Colour {
  double red = 0;  // 0 to 1
  double green = 0;
  double blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

struct Point {
  double x = 0;
  double y = 0;
};

struct Line {
  Point from;
  Point to;
  double width = 1;
  Colour colour;
};

struct Polyline {
  std::vector<Point> points;
  double width = 1;
  Colour colour;
  bool dashed = false;
};

// A rectangle, filled, outlined or both. `title` is the text that a mouse
// shows and a screen reader reads where the format has one (SVG).
struct Rect {
  Point topLeft;
  double width = 0;
  double height = 0;
  bool filled = false;
  Colour fill;
  double strokeWidth = 0;  // 0: no outline
  Colour stroke;
  std::string title;
};

struct Circle {
  Point centre;
  double radius = 1;
  bool filled = true;
  Colour colour;
};

enum class Align { Left, Centre, Right };
// Digits: the face of the numbers a child reads and writes under, one made
// for beginning readers, whose digits all have one width.
enum class Face { Sans, SansBold, Mono, MonoBold, Digits };

// One line of UTF-8 text; `baseline` is where its letters stand, and `align`
// says which end (or the middle) of the text is at baseline.x.
struct Text {
  Point baseline;
  std::string text;
  double sizePt = 12;
  Face face = Face::Sans;
  Align align = Align::Left;
  Colour colour;
};

using Shape = std::variant<Line, Polyline, Rect, Circle, Text>;

struct Page {
  double widthPt = 0;
  double heightPt = 0;
  std::vector<Shape> shapes;
};

struct Document {
  std::string title;  // the file's own title (PDF metadata, SVG <title>)
  std::vector<Page> pages;
};

}  // namespace tallywick::paper
