// QNRecordingPainter: a painter with fixed metrics that records what is
// drawn, for tests and for measuring without a window system. Every
// character (UTF-8 code point) is kCharWidth pixels wide whatever the font;
// the font's measure is fixed (ascent 10, descent 3, leading 1: a line of
// 14 pixels). Each operation is recorded as one line of text:
//   font FAMILY SIZE [bold]
//   text X,Y "TEXT" TEXT_ENTRY/BACKGROUND_ENTRY
//   fill L,T,R,B ENTRY          (palette fills)
//   colour L,T,R,B ENTRY        (colour fills)
//   line X1,Y1 X2,Y2
//   frame L,T,R,B
#pragma once

#include <vector>

#include "panelbase/painter.h"

class QNRecordingPainter : public QNPainter {
 public:
  static constexpr int kCharWidth = 7;
  static constexpr QNFontMeasure kMeasure{10, 3, 1, kCharWidth};

  void SelectFont(const QNPanelFont& font) override;
  [[nodiscard]] QNFontMeasure MeasureFont() const override { return kMeasure; }
  [[nodiscard]] QNSize TextExtent(std::string_view text) const override;
  void DrawText(QNPoint origin, std::string_view text, int textEntry, int backgroundEntry) override;
  void FillRect(const QNRect& rect, int paletteEntry) override;
  void FillColour(const QNRect& rect, int colourEntry) override;
  void DrawLine(QNPoint from, QNPoint to) override;
  void DrawFrame(const QNRect& rect) override;

  [[nodiscard]] const std::vector<QNString>& Operations() const { return operations_; }
  // The recorded operations that start with `prefix` ("text", "fill", ...).
  [[nodiscard]] std::vector<QNString> Operations(std::string_view prefix) const;
  [[nodiscard]] const QNPanelFont& Font() const { return font_; }
  void Clear() { operations_.clear(); }

 private:
  QNPanelFont font_;
  std::vector<QNString> operations_;
};
