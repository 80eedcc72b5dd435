// QNQtPainter: panelbase's painter (panelbase/painter.h) on a QPainter, and
// the painter source that gives panes screen metrics to measure with.
// Colour entries come from the widget's palette, so the desktop's style
// decides them; the four palette entries are fixed tints that tell kinds of
// items apart on any style.
#pragma once

#include <QFont>
#include <QPalette>
#include <memory>

#include "panelbase/pane_container.h"
#include "panelbase/painter.h"

class QPainter;

// The Qt font of a panel font.
[[nodiscard]] QFont QNQtFont(const QNPanelFont& font);

class QNQtPainter : public QNPainter {
 public:
  // Draws on `painter` (not owned; it must outlive this). A null painter
  // measures only, with the screen's metrics, and draws nothing.
  QNQtPainter(QPainter* painter, const QPalette& palette);

  void SelectFont(const QNPanelFont& font) override;
  [[nodiscard]] QNFontMeasure MeasureFont() const override;
  [[nodiscard]] QNSize TextExtent(std::string_view text) const override;
  void DrawText(QNPoint origin, std::string_view text, int textEntry, int backgroundEntry) override;
  void FillRect(const QNRect& rect, int paletteEntry) override;
  void FillColour(const QNRect& rect, int colourEntry) override;
  void DrawLine(QNPoint from, QNPoint to) override;
  void DrawFrame(const QNRect& rect) override;

  // The colour of a colour entry (0 to 4; others give the text colour).
  [[nodiscard]] QColor ColourOf(int colourEntry) const;
  // The fill of a palette entry (1 to 4).
  [[nodiscard]] static QColor PaletteFill(int paletteEntry);

 private:
  QPainter* painter_;
  QPalette palette_;
  QFont font_;
};

// Measuring painters with the application's palette and the screen's font
// metrics.
class QNQtPainterSource : public QNPainterSource {
 public:
  [[nodiscard]] std::unique_ptr<QNPainter> MakePainter() override;
};
