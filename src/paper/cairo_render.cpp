#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

#include "paper/paper_module.hpp"

namespace tallywick::paper {

namespace {

// ---------------------------------------------------------------- drawing

// Pango's resolution at 72 makes a point one unit of cairo's space, so the
// sizes of the layout are the sizes on paper.
constexpr double kPangoPointsPerInch = 72;

// Andika first where it is installed; fontconfig takes DejaVu Sans, which
// every installation has, where it is not.
const char* familyOf(Face face) {
  if (face == Face::Digits) return "Andika, DejaVu Sans";
  return face == Face::Mono || face == Face::MonoBold ? "DejaVu Sans Mono" : "DejaVu Sans";
}

bool isBold(Face face) {
  return face == Face::SansBold || face == Face::MonoBold;
}

struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};

struct ObjectDeleter {
  void operator()(void* object) const { g_object_unref(object); }
};

// One Pango layout for all the texts of a surface: setting a text and a font
// on it is far cheaper than a layout for each of a hundred sheets' numbers.
// Its font map is its own, not Pango's process-wide one, so that everything
// Pango found and cached for the file goes when the file is written.
class TextSetter {
 public:
  explicit TextSetter(cairo_t* cr)
      : fontMap_(pango_cairo_font_map_new()),
        context_(pango_font_map_create_context(static_cast<PangoFontMap*>(fontMap_.get()))) {
    PangoContext* context = static_cast<PangoContext*>(context_.get());
    pango_cairo_update_context(cr, context);
    pango_cairo_context_set_resolution(context, kPangoPointsPerInch);
    // Unhinted metrics: the same widths at every resolution, so a PNG lines
    // up exactly as the PDF does.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    layout_.reset(pango_layout_new(context));
  }

  void draw(cairo_t* cr, const Text& text) {
    std::unique_ptr<PangoFontDescription, FontDescriptionDeleter> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), familyOf(text.face));
    pango_font_description_set_weight(font.get(), isBold(text.face) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font.get(), text.sizePt * PANGO_SCALE);
    pango_layout_set_font_description(layout_.get(), font.get());
    pango_layout_set_text(layout_.get(), text.text.c_str(), static_cast<int>(text.text.size()));

    PangoRectangle logical{};
    pango_layout_get_extents(layout_.get(), nullptr, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    const double baseline = static_cast<double>(pango_layout_get_baseline(layout_.get())) / PANGO_SCALE;
    double x = text.baseline.x - static_cast<double>(logical.x) / PANGO_SCALE;
    if (text.align == Align::Right) x -= width;
    if (text.align == Align::Centre) x -= width / 2;
    cairo_set_source_rgb(cr, text.colour.red, text.colour.green, text.colour.blue);
    cairo_move_to(cr, x, text.baseline.y - baseline);
    pango_cairo_show_layout(cr, layout_.get());
  }

 private:
  std::unique_ptr<void, ObjectDeleter> fontMap_;
  std::unique_ptr<void, ObjectDeleter> context_;
  std::unique_ptr<PangoLayout, LayoutDeleter> layout_;
};

void setSource(cairo_t* cr, const Colour& colour) {
  cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
}

struct ShapeDrawer {
  cairo_t* cr;
  TextSetter& texts;

  void operator()(const Line& line) const {
    cairo_move_to(cr, line.from.x, line.from.y);
    cairo_line_to(cr, line.to.x, line.to.y);
    setSource(cr, line.colour);
    cairo_set_line_width(cr, line.width);
    cairo_stroke(cr);
  }

  void operator()(const Polyline& polyline) const {
    if (polyline.points.empty()) return;
    cairo_move_to(cr, polyline.points.front().x, polyline.points.front().y);
    for (const Point& p : polyline.points)
      cairo_line_to(cr, p.x, p.y);
    setSource(cr, polyline.colour);
    cairo_set_line_width(cr, polyline.width);
    const double dash = 3 * polyline.width;
    cairo_set_dash(cr, &dash, polyline.dashed ? 1 : 0, 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }

  void operator()(const Rect& rect) const {
    cairo_rectangle(cr, rect.topLeft.x, rect.topLeft.y, rect.width, rect.height);
    if (rect.filled) {
      setSource(cr, rect.fill);
      if (rect.strokeWidth > 0) {
        cairo_fill_preserve(cr);
      } else {
        cairo_fill(cr);
      }
    }
    if (rect.strokeWidth > 0) {
      setSource(cr, rect.stroke);
      cairo_set_line_width(cr, rect.strokeWidth);
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
  }

  void operator()(const Circle& circle) const {
    cairo_new_sub_path(cr);
    cairo_arc(cr, circle.centre.x, circle.centre.y, circle.radius, 0, 2 * G_PI);
    setSource(cr, circle.colour);
    if (circle.filled) {
      cairo_fill(cr);
    } else {
      cairo_stroke(cr);
    }
  }

  void operator()(const Text& text) const { texts.draw(cr, text); }
};

// The one drawing routine of every format: the page in points, on whatever
// surface and at whatever scale the caller has set.
void drawPage(cairo_t* cr, TextSetter& texts, const Page& page) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  const ShapeDrawer drawer{cr, texts};
  for (const Shape& shape : page.shapes)
    std::visit(drawer, shape);
}

// ---------------------------------------------------------------- files

// cairo's stream into a file the program opened: every byte, or the first
// error kept for the sentence.
struct FileStream {
  int fd;
  int writeErrno = 0;

  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    auto* stream = static_cast<FileStream*>(closure);
    while (length > 0) {
      const ssize_t written = ::write(stream->fd, data, length);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        if (stream->writeErrno == 0) stream->writeErrno = written < 0 ? errno : EIO;
        return CAIRO_STATUS_WRITE_ERROR;
      }
      data += written;
      length -= static_cast<unsigned int>(written);
    }
    return CAIRO_STATUS_SUCCESS;
  }

  void check(cairo_status_t status) const {
    if (writeErrno != 0) throw std::runtime_error(std::strerror(writeErrno));
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
  }
};

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// The first error of the drawing, or else of the surface as it was finished:
// a full disk shows only when the last bytes are written out.
cairo_status_t finish(cairo_t* cr, cairo_surface_t* surface) {
  const cairo_status_t drawing = cairo_status(cr);
  cairo_surface_finish(surface);
  return drawing != CAIRO_STATUS_SUCCESS ? drawing : cairo_surface_status(surface);
}

void drawPdf(const Document& document, FileStream& stream) {
  const double width = document.pages.empty() ? kA4.widthPt : document.pages.front().widthPt;
  const double height = document.pages.empty() ? kA4.heightPt : document.pages.front().heightPt;
  const Surface surface(cairo_pdf_surface_create_for_stream(&FileStream::write, &stream, width, height));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, document.title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Tallywick");
  const Context cr(cairo_create(surface.get()));
  TextSetter texts(cr.get());
  for (const Page& page : document.pages) {
    cairo_pdf_surface_set_size(surface.get(), page.widthPt, page.heightPt);
    drawPage(cr.get(), texts, page);
    cairo_show_page(cr.get());
  }
  stream.check(finish(cr.get(), surface.get()));
}

void drawPng(const Page& page, FileStream& stream) {
  const double scale = kPngDotsPerInch / 72;
  const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                                   static_cast<int>(std::ceil(page.widthPt * scale)),
                                                   static_cast<int>(std::ceil(page.heightPt * scale))));
  const Context cr(cairo_create(surface.get()));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_scale(cr.get(), scale, scale);
  TextSetter texts(cr.get());
  drawPage(cr.get(), texts, page);
  cairo_surface_flush(surface.get());
  cairo_status_t status = cairo_status(cr.get());
  if (status == CAIRO_STATUS_SUCCESS)
    status = cairo_surface_write_to_png_stream(surface.get(), &FileStream::write, &stream);
  stream.check(status != CAIRO_STATUS_SUCCESS ? status : finish(cr.get(), surface.get()));
}

}  // namespace

void drawDocumentWithCairo(const Document& document, FileFormat format, std::size_t page, int fd) {
  FileStream stream{fd};
  if (format == FileFormat::Pdf) return drawPdf(document, stream);
  if (format != FileFormat::Png) throw std::runtime_error("the drawing module writes PDF and PNG only");
  if (page >= document.pages.size()) throw std::runtime_error("the document has no such page");
  drawPng(document.pages[page], stream);
}

}  // namespace tallywick::paper
