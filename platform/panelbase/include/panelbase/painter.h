// QNPainter: what panes draw with, with no window system behind it. qtview
// implements it on a QPainter; tests use QNRecordingPainter
// (panelbase/recording_painter.h), whose fixed metrics make layouts exact.
//
// Colours are named by entry, never by value, so the desktop's style
// decides them:
//  - colour entries (text and backgrounds): 0 window background, 1 lines
//    and frames (black), 2 window text, 3 selection background, 4 selection
//    text;
//  - palette entries (fills of items by kind): 1 to 4, see QNPaletteEntry.
#pragma once

#include <string_view>

#include "groundlib/qnstring.h"
#include "panelbase/geometry.h"

enum QNColourEntry : int {
  kQNColourWindow = 0,
  kQNColourLine = 1,
  kQNColourText = 2,
  kQNColourSelection = 3,
  kQNColourSelectionText = 4,
};

// The panel palette: four fill colours that tell kinds of items apart.
enum QNPaletteEntry : int {
  kQNPaletteFirst = 1,   // e.g. predefined conditions
  kQNPaletteSecond = 2,  // e.g. objects of qualification 0
  kQNPaletteThird = 3,   // qualification 1
  kQNPaletteFourth = 4,  // qualification 2
};
[[nodiscard]] constexpr bool QNIsPaletteEntry(int entry) { return entry >= kQNPaletteFirst && entry <= kQNPaletteFourth; }

struct QNPanelFont {
  QNString family = QNString("DejaVu Sans");
  int pointSize = 9;
  bool bold = false;
  bool operator==(const QNPanelFont&) const = default;
};

// The four values that measure a font, in pixels: ascent (above the base
// line), descent (below it), leading (the space the font puts between two
// lines) and the average character width. One line of text needs
// ascent + descent + leading; a row of twice that sum holds one line with
// half a line of margin above and below, which is how panes size their rows.
struct QNFontMeasure {
  int ascent = 0;
  int descent = 0;
  int leading = 0;
  int averageWidth = 0;

  [[nodiscard]] int LineHeight() const { return ascent + descent + leading; }
  // A row that holds one line with its margins.
  [[nodiscard]] int RowHeight() const { return 2 * LineHeight(); }
  bool operator==(const QNFontMeasure&) const = default;
};

class QNPainter {
 public:
  virtual ~QNPainter() = default;

  // Texts are measured and drawn in the font selected last.
  virtual void SelectFont(const QNPanelFont& font) = 0;
  [[nodiscard]] virtual QNFontMeasure MeasureFont() const = 0;
  // The width and line height of a one-line text.
  [[nodiscard]] virtual QNSize TextExtent(std::string_view text) const = 0;
  // One line of text whose top-left corner is `origin`, in colour entry
  // `textEntry` on colour entry `backgroundEntry`.
  virtual void DrawText(QNPoint origin, std::string_view text, int textEntry, int backgroundEntry) = 0;
  // Fills the rectangle with a palette entry (1 to 4); other entries draw
  // nothing.
  virtual void FillRect(const QNRect& rect, int paletteEntry) = 0;
  // Fills the rectangle with a colour entry (selection backgrounds).
  virtual void FillColour(const QNRect& rect, int colourEntry) = 0;
  // A one-pixel line in colour entry 1 from `from` to `to`, both included.
  virtual void DrawLine(QNPoint from, QNPoint to) = 0;
  // A one-pixel frame just inside the rectangle, colour entry 1.
  virtual void DrawFrame(const QNRect& rect) = 0;
};
