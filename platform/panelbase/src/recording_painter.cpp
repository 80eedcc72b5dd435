// The recording painter: fixed metrics, one line of text per operation.
#include "panelbase/recording_painter.h"

namespace {

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. The bytes C3
// A9 form one character: C3 masks to C0 and counts, A9 masks to 80 and doesn't.
int CodePoints(std::string_view text) {
  int count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

QNString RectText(const QNRect& r) { return QNString::Format("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom); }

}  // namespace

// Selecting a font is recorded like a drawing call, but the metrics don't follow it.
void QNRecordingPainter::SelectFont(const QNPanelFont& font) {
  font_ = font;
  operations_.push_back(QNString::Format("font %b %d%s", font.family, font.pointSize, font.bold ? " bold" : ""));
}

// Five characters measure five times kCharWidth in any font, so layouts come out the same on each
// run.
QNSize QNRecordingPainter::TextExtent(std::string_view text) const {
  return {CodePoints(text) * kCharWidth, kMeasure.LineHeight()};
}

void QNRecordingPainter::DrawText(QNPoint origin, std::string_view text, int textEntry, int backgroundEntry) {
  operations_.push_back(
      QNString::Format("text %d,%d \"%b\" %d/%d", origin.x, origin.y, QNString(text), textEntry, backgroundEntry));
}

void QNRecordingPainter::FillRect(const QNRect& rect, int paletteEntry) {
  // An entry outside the palette leaves no line in the record, whereas FillColour records whatever
  // it is given.
  if (!QNIsPaletteEntry(paletteEntry)) return;
  operations_.push_back(QNString::Format("fill %b %d", RectText(rect), paletteEntry));
}

void QNRecordingPainter::FillColour(const QNRect& rect, int colourEntry) {
  operations_.push_back(QNString::Format("colour %b %d", RectText(rect), colourEntry));
}

void QNRecordingPainter::DrawLine(QNPoint from, QNPoint to) {
  operations_.push_back(QNString::Format("line %d,%d %d,%d", from.x, from.y, to.x, to.y));
}

void QNRecordingPainter::DrawFrame(const QNRect& rect) { operations_.push_back("frame " + RectText(rect)); }

std::vector<QNString> QNRecordingPainter::Operations(std::string_view prefix) const {
  std::vector<QNString> out;
  for (const QNString& op : operations_)
    if (op.view().substr(0, prefix.size()) == prefix && op.view().size() > prefix.size() &&
        op.view()[prefix.size()] == ' ')
      out.push_back(op);
  return out;
}
