// QNPanelItem: one item of a pane's layout: a label in a rectangle, with
// its selection, the datum it carries (an object id), switchable features
// and, in item lists, sort marks. Items draw themselves through QNPainter;
// derived items replace Draw.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/qnstring.h"
#include "panelbase/geometry.h"
#include "panelbase/painter.h"

class QNPanelLayout;

// Features an item can switch on (SetFeature index).
enum QNItemFeature : int {
  kQNItemDraggable = 0,    // the item can be dragged
  kQNItemTakesSort = 1,    // a sort tool may be dropped on it
  kQNItemShowsRank = 2,    // its sort rank is drawn beside its sort mark
  kQNItemFeatureCount = 8,
};

// Sort orders an item's sort mark shows.
enum QNSortMark : int { kQNSortNone = 0, kQNSortAscending = 1, kQNSortDescending = 2 };

class QNPanelItem {
 public:
  // Space between the item's frame and its text.
  static constexpr int kPadding = 3;
  // Width of one sort mark drawn at the item's right end.
  static constexpr int kSortMarkWidth = 10;

  explicit QNPanelItem(std::string_view label = {}, int32_t object = 0);
  virtual ~QNPanelItem() = default;
  QNPanelItem(const QNPanelItem&) = delete;
  QNPanelItem& operator=(const QNPanelItem&) = delete;

  [[nodiscard]] const QNString& Label() const { return label_; }
  void SetLabel(std::string_view label) { label_ = QNString(label); }
  [[nodiscard]] int32_t Object() const { return object_; }
  void SetObject(int32_t object) { object_ = object; }

  [[nodiscard]] const QNRect& Rect() const { return rect_; }
  void SetRect(const QNRect& rect) { rect_ = rect; }
  void MoveTo(QNPoint origin) { rect_ = QNRectMoved(rect_, origin); }
  void SetSize(QNSize size) { rect_ = QNRectAt(QNRectTopLeft(rect_), size); }

  [[nodiscard]] bool IsSelected() const { return selected_; }
  void SetSelected(bool on) { selected_ = on; }

  void SetFeature(int feature, bool on);
  [[nodiscard]] bool HasFeature(int feature) const;

  // Sort marks (item lists): the order mark and the second sort flag.
  [[nodiscard]] int SortMark() const { return sortMark_; }
  bool SetSortMark(int mark);
  [[nodiscard]] bool HasSecondSortMark() const { return secondSort_; }
  void SetSecondSortMark(bool on) { secondSort_ = on; }
  // The rank shown with the sort mark (1 first key; -1 none).
  [[nodiscard]] int SortRank() const { return sortRank_; }
  void SetSortRank(int rank) { sortRank_ = rank; }
  // The space at the right end that the marks take (0 without marks).
  [[nodiscard]] int MarkAreaWidth() const;
  // The mark under a point: kQNSortKindOrder, kQNSortKindSecond or -1.
  [[nodiscard]] int SortMarkAt(QNPoint point) const;
  // The centre of the mark of that kind; false when the item has none.
  bool SortMarkPoint(int sortKind, QNPoint& out) const;

  // Where the label's first line starts: inside the padding, centred
  // vertically for the painter's line height.
  [[nodiscard]] QNPoint TextOrigin(const QNPainter& painter) const;
  // Sizes the item to its label (and its marks); the height is at least
  // one row of the font (QNFontMeasure::RowHeight).
  virtual void FitToLabel(const QNPainter& painter);
  // Draws the item: its base (DrawBase), its label in TextEntry on
  // BackgroundEntry, then its marks. Derived items that draw their own
  // label call DrawBase first.
  virtual void Draw(QNPainter& painter);
  // The selection background when selected; nothing otherwise.
  void DrawBase(QNPainter& painter) const;
  // The colour entries of the label: selection text on selection when
  // selected, window text on window otherwise.
  [[nodiscard]] int TextEntry() const { return selected_ ? kQNColourSelectionText : kQNColourText; }
  [[nodiscard]] int BackgroundEntry() const { return selected_ ? kQNColourSelection : kQNColourWindow; }
  // Where a click lands on one part of the item (scripts and test kits
  // click through this), in pane coordinates: part 0 is the whole item, hit
  // at its centre; items with parts of their own (a condition's operator,
  // its operands by index) answer theirs. False for a part the item does
  // not have.
  virtual bool PartPoint(int part, int operand, QNPoint& out) const;
  // Asks the layout to redraw (the item changed).
  void Invalidate() const;

  // The layout that holds the item (set by the layout).
  [[nodiscard]] QNPanelLayout* Layout() const { return layout_; }
  void SetLayout(QNPanelLayout* layout) { layout_ = layout; }

 protected:
  void DrawMarks(QNPainter& painter) const;

 private:
  QNString label_;
  int32_t object_ = 0;
  QNRect rect_;
  bool selected_ = false;
  uint32_t features_ = 0;
  int sortMark_ = kQNSortNone;
  bool secondSort_ = false;
  int sortRank_ = -1;
  QNPanelLayout* layout_ = nullptr;
};
