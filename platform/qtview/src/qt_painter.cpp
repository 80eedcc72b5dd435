// Panel painting on a QPainter.
#include "qt_painter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <array>

#include "qt_text.h"

namespace {

// Light tints, one a kind of item: predefined conditions, then objects of
// qualification 0, 1 and 2.
constexpr std::array<QRgb, kQNPaletteFourth> kPaletteFills = {
    qRgb(0xFF, 0xF4, 0xC8),  // kQNPaletteFirst
    qRgb(0xD8, 0xE8, 0xFF),  // kQNPaletteSecond
    qRgb(0xDC, 0xF4, 0xDC),  // kQNPaletteThird
    qRgb(0xF4, 0xDC, 0xF0),  // kQNPaletteFourth
};

// The size is passed instead of the corners because QRect's corner constructor counts the bottom
// right point as inside, which would make the area a pixel wider and taller.
QRect ToQRect(const QNRect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

}  // namespace

QFont QNQtFont(const QNPanelFont& font) {
  QFont qt(ToQt(font.family.view()));
  // QFont rejects a point size of 0 or less, so a panel font without one keeps Qt's default size.
  if (font.pointSize > 0) qt.setPointSize(font.pointSize);
  qt.setBold(font.bold);
  return qt;
}

QNQtPainter::QNQtPainter(QPainter* painter, const QPalette& palette)
    : painter_(painter), palette_(palette), font_(QNQtFont(QNPanelFont())) {}

void QNQtPainter::SelectFont(const QNPanelFont& font) {
  font_ = QNQtFont(font);
  if (painter_) painter_->setFont(font_);
}

QNFontMeasure QNQtPainter::MeasureFont() const {
  // Measured from font_ and not from the painter, so the answer is the same with a null painter
  // and the box DrawText fills agrees with TextExtent.
  const QFontMetrics metrics(font_);
  return {metrics.ascent(), metrics.descent(), metrics.leading(), metrics.averageCharWidth()};
}

QNSize QNQtPainter::TextExtent(std::string_view text) const {
  const QFontMetrics metrics(font_);
  return {metrics.horizontalAdvance(ToQt(text)), metrics.height()};
}

QColor QNQtPainter::ColourOf(int colourEntry) const {
  switch (colourEntry) {
    case kQNColourWindow:
      return palette_.color(QPalette::Base);
    case kQNColourLine:
      return QColor(Qt::black);
    case kQNColourSelection:
      return palette_.color(QPalette::Highlight);
    case kQNColourSelectionText:
      return palette_.color(QPalette::HighlightedText);
    default:
      return palette_.color(QPalette::Text);
  }
}

QColor QNQtPainter::PaletteFill(int paletteEntry) {
  // The check also guards the array: the first entry maps to index 0 and the fourth to 3; anything
  // else gives an invalid colour.
  if (!QNIsPaletteEntry(paletteEntry)) return {};
  return QColor(kPaletteFills[static_cast<size_t>(paletteEntry - kQNPaletteFirst)]);
}

void QNQtPainter::DrawText(QNPoint origin, std::string_view text, int textEntry, int backgroundEntry) {
  if (!painter_) return;
  const QString qt = ToQt(text);
  const QFontMetrics metrics(font_);
  // The background goes down before the glyphs, or it would cover them.
  painter_->fillRect(QRect(origin.x, origin.y, metrics.horizontalAdvance(qt), metrics.height()),
                     ColourOf(backgroundEntry));
  painter_->setPen(ColourOf(textEntry));
  // drawText takes the baseline, not the top: an origin at y 10 with an ascent of 12 puts it at
  // 22.
  painter_->drawText(QPoint(origin.x, origin.y + metrics.ascent()), qt);
}

void QNQtPainter::FillRect(const QNRect& rect, int paletteEntry) {
  if (!painter_ || !QNIsPaletteEntry(paletteEntry) || QNRectIsEmpty(rect)) return;
  painter_->fillRect(ToQRect(rect), PaletteFill(paletteEntry));
}

void QNQtPainter::FillColour(const QNRect& rect, int colourEntry) {
  // Unlike FillRect this refuses no entry: ColourOf answers an unknown one with the text colour.
  if (!painter_ || QNRectIsEmpty(rect)) return;
  painter_->fillRect(ToQRect(rect), ColourOf(colourEntry));
}

void QNQtPainter::DrawLine(QNPoint from, QNPoint to) {
  if (!painter_) return;
  // A cosmetic pen draws both ends.
  painter_->setPen(QPen(ColourOf(kQNColourLine), 0));
  painter_->drawLine(from.x, from.y, to.x, to.y);
}

void QNQtPainter::DrawFrame(const QNRect& rect) {
  if (!painter_ || QNRectIsEmpty(rect)) return;
  painter_->setPen(QPen(ColourOf(kQNColourLine), 0));
  // Without this drawRect would fill the inside with whatever brush the painter holds. The outline
  // spans one pixel more than the size given, so a width of 20 is passed as 19 and touches 20
  // columns.
  painter_->setBrush(Qt::NoBrush);
  // Right and bottom are excluded: the frame's last pixels lie one inside.
  painter_->drawRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
}

std::unique_ptr<QNPainter> QNQtPainterSource::MakePainter() {
  return std::make_unique<QNQtPainter>(nullptr, QApplication::palette());
}
