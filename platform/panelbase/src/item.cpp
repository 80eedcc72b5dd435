// A pane item: label, rectangle, selection, features and sort marks.
#include "panelbase/item.h"

#include <algorithm>

#include "panelbase/drag.h"
#include "panelbase/layout.h"

namespace {
// Texts drawn for the marks (the view may draw glyphs of its own instead).
constexpr std::string_view kAscendingGlyph = "^";
constexpr std::string_view kDescendingGlyph = "v";
constexpr std::string_view kSecondSortGlyph = "*";
}  // namespace

QNPanelItem::QNPanelItem(std::string_view label, int32_t object) : label_(label), object_(object) {}

void QNPanelItem::SetFeature(int feature, bool on) {
  // The range check also guards the shift below, which is undefined for a negative count or one as
  // wide as the type.
  if (feature < 0 || feature >= kQNItemFeatureCount) return;
  const uint32_t bit = 1u << feature;
  features_ = on ? (features_ | bit) : (features_ & ~bit);
}

bool QNPanelItem::HasFeature(int feature) const {
  return feature >= 0 && feature < kQNItemFeatureCount && (features_ & (1u << feature)) != 0;
}

bool QNPanelItem::SetSortMark(int mark) {
  if (mark != kQNSortNone && mark != kQNSortAscending && mark != kQNSortDescending) return false;
  sortMark_ = mark;
  return true;
}

int QNPanelItem::MarkAreaWidth() const {
  return (sortMark_ != kQNSortNone ? kSortMarkWidth : 0) + (secondSort_ ? kSortMarkWidth : 0);
}

// Marks are packed from the right edge: the order mark outermost, the second-sort mark to its
// left, or at the edge when it is alone. SortMarkPoint and DrawMarks use the same order, so the
// three must change together.
int QNPanelItem::SortMarkAt(QNPoint point) const {
  if (!QNRectContains(rect_, point)) return kQNNoSortKind;
  int right = rect_.right;
  if (sortMark_ != kQNSortNone) {
    if (point.x >= right - kSortMarkWidth) return kQNSortKindOrder;
    right -= kSortMarkWidth;
  }
  // A point on the order mark has already returned, so testing the left bound is enough.
  if (secondSort_ && point.x >= right - kSortMarkWidth) return kQNSortKindSecond;
  return kQNNoSortKind;
}

// The reverse of SortMarkAt: gives the centre of a mark the item carries, and leaves `out`
// untouched when it answers false.
bool QNPanelItem::SortMarkPoint(int sortKind, QNPoint& out) const {
  int right = rect_.right;
  if (sortKind == kQNSortKindSecond) {
    if (!secondSort_) return false;
    if (sortMark_ != kQNSortNone) right -= kSortMarkWidth;
  } else if (sortKind != kQNSortKindOrder || sortMark_ == kQNSortNone) {
    return false;
  }
  if (QNRectIsEmpty(rect_)) return false;
  out = {right - kSortMarkWidth / 2, rect_.top + rect_.Height() / 2};
  return true;
}

QNPoint QNPanelItem::TextOrigin(const QNPainter& painter) const {
  const int line = painter.MeasureFont().LineHeight();
  // Centres one text line vertically: a height of 20 with a line of 14 puts the text 3 pixels
  // below the top.
  return {rect_.left + kPadding, rect_.top + (rect_.Height() - line) / 2};
}

// The width is computed afresh, with room for the marks now set, so a mark added later needs
// another call. The height only grows: a row already taller than the font's row height keeps its
// height.
void QNPanelItem::FitToLabel(const QNPainter& painter) {
  const QNSize text = painter.TextExtent(label_.view());
  const int height = std::max(rect_.Height(), painter.MeasureFont().RowHeight());
  SetSize({text.width + 2 * kPadding + MarkAreaWidth(), height});
}

void QNPanelItem::Draw(QNPainter& painter) {
  // The selection fill comes first, or it would cover the label and the marks.
  DrawBase(painter);
  painter.DrawText(TextOrigin(painter), label_.view(), TextEntry(), BackgroundEntry());
  DrawMarks(painter);
}

void QNPanelItem::DrawBase(QNPainter& painter) const {
  if (selected_) painter.FillColour(rect_, kQNColourSelection);
}

bool QNPanelItem::PartPoint(int part, int /*operand*/, QNPoint& out) const {
  // This version knows only part 0, the whole item, and an empty rectangle has no point to click.
  if (part != 0 || QNRectIsEmpty(rect_)) return false;
  out = {rect_.left + rect_.Width() / 2, rect_.top + rect_.Height() / 2};
  return true;
}

void QNPanelItem::Invalidate() const {
  if (layout_) layout_->Invalidate();
}

void QNPanelItem::DrawMarks(QNPainter& painter) const {
  const QNPoint origin = TextOrigin(painter);
  int right = rect_.right;
  if (sortMark_ != kQNSortNone) {
    right -= kSortMarkWidth;
    const std::string_view glyph = sortMark_ == kQNSortAscending ? kAscendingGlyph : kDescendingGlyph;
    painter.DrawText({right, origin.y}, glyph, kQNColourText, kQNColourWindow);
    // The rank shares the order mark's column but starts at the item's top edge; zero or a
    // negative rank draws nothing.
    if (HasFeature(kQNItemShowsRank) && sortRank_ > 0)
      painter.DrawText({right, rect_.top}, QNString::FromLong(sortRank_).view(), kQNColourText, kQNColourWindow);
  }
  if (secondSort_) {
    right -= kSortMarkWidth;
    painter.DrawText({right, origin.y}, kSecondSortGlyph, kQNColourText, kQNColourWindow);
  }
}
