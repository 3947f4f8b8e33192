#include "console/terminal/screen_presenter.hpp"

namespace tallywick {

namespace {

// A glyph in its own background colour cannot be seen on the PC: the drill
// erases its highlight that way. A terminal without colours would draw it in
// its one foreground, so such a cell goes out as the space a person sees.
Cell visibleForm(const Cell& cell) {
  if (attributeForeground(cell.attribute) != attributeBackground(cell.attribute)) return cell;
  return Cell{' ', cell.attribute};
}

// Switching an attribute off needs a full reset on most terminals, so a pen
// that loses bold or blink starts again from the reset state.
void changePen(const TerminalStrings& strings, std::optional<CellLook>& pen, const CellLook& wanted, std::string& out) {
  if (pen == wanted) return;
  if (!pen || (pen->bold && !wanted.bold) || (pen->blink && !wanted.blink)) {
    out += strings.resetLook;
    pen = CellLook{};
  }
  if (wanted.bold && !pen->bold) out += strings.bold;
  if (wanted.blink && !pen->blink) out += strings.blink;
  if (wanted.foreground >= 0 && wanted.foreground != pen->foreground) {
    out += strings.setForeground[static_cast<std::size_t>(wanted.foreground)];
  }
  if (wanted.background >= 0 && wanted.background != pen->background) {
    out += strings.setBackground[static_cast<std::size_t>(wanted.background & 7)];
  }
  pen = wanted;
}

// `cell` in its visible form.
void writeCell(const TerminalStrings& strings, TerminalView& view, std::size_t index, const Cell& cell,
               std::string& out) {
  if (view.cursorCell != index) out += strings.moveTo[index];
  changePen(strings, view.pen, lookOfAttribute(cell.attribute, strings.colours), out);
  out += strings.glyphs[cell.glyph];
  // After the last column terminals disagree on where the cursor is.
  const bool lastColumn = (index + 1) % kScreenColumns == 0;
  view.cursorCell = lastColumn ? std::nullopt : std::optional<std::size_t>(index + 1);
  view.shown.cells[index] = cell;
}

}  // namespace

std::string presentImage(const TerminalStrings& strings, TerminalView& view, const ScreenImage& image) {
  std::string out;
  if (!image.cursorVisible && view.cursorShown != false) {
    out += strings.hideCursor;
    view.cursorShown = false;
  }
  if (!view.cellsKnown) {
    out += strings.resetLook;
    out += strings.clearAll;
    view.pen = CellLook{};
    view.cursorCell = 0;
  }
  for (std::size_t index = 0; index < image.cells.size(); ++index) {
    const Cell cell = visibleForm(image.cells[index]);
    if (view.cellsKnown && view.shown.cells[index] == cell) continue;
    writeCell(strings, view, index, cell, out);
  }
  view.cellsKnown = true;
  if (image.cursorVisible) {
    const std::size_t cursor = ScreenImage::cellIndex(image.cursorRow, image.cursorColumn);
    if (view.cursorCell != cursor) {
      out += strings.moveTo[cursor];
      view.cursorCell = cursor;
    }
    if (view.cursorShown != true) {
      out += strings.showCursor;
      view.cursorShown = true;
    }
  }
  return out;
}

std::string renderImageRow(const TerminalStrings& strings, const ScreenImage& image, int row) {
  std::string out;
  std::optional<CellLook> pen = CellLook{};
  for (int column = 1; column <= kScreenColumns; ++column) {
    const Cell cell = visibleForm(image.at(row, column));
    changePen(strings, pen, lookOfAttribute(cell.attribute, strings.colours), out);
    out += strings.glyphs[cell.glyph];
  }
  // Reset before the line end so that the terminal does not fill the rest
  // of a wider line with the sheet's background.
  out += strings.resetLook;
  out += "\r\n";
  return out;
}

namespace {

bool imageRowIsBlank(const ScreenImage& image, int row) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    const Cell cell = visibleForm(image.at(row, column));
    const bool blankGlyph = cell.glyph == ' ' || cell.glyph == 0 || cell.glyph == 255;
    if (!blankGlyph || attributeBackground(cell.attribute) != 0) return false;
  }
  return true;
}

}  // namespace

int lastScreenRowCount(const ScreenImage& image) {
  int rows = kScreenRows;
  while (rows > 1 && imageRowIsBlank(image, rows))
    --rows;
  return rows;
}

std::string renderImageLines(const TerminalStrings& strings, const ScreenImage& image) {
  std::string out = strings.resetLook;
  const int lastRow = lastScreenRowCount(image);
  for (int row = 1; row <= lastRow; ++row)
    out += renderImageRow(strings, image, row);
  return out;
}

}  // namespace tallywick
