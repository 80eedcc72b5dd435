// QNItemList: a layout that flows its items like words: left to right in
// one row, or, with wrapping on, onto further rows when the pane's client
// width is reached (a pane not sized yet, width 0, does not wrap) (or one item per row when built vertical). Items are
// sized to their labels; in a list with sort marks each item shows its
// order mark, its second sort mark and, where the item asks for it, its
// sort rank, which the pane container answers (GetSortRank).
#pragma once

#include "panelbase/layout.h"

class QNItemList : public QNPanelLayout {
 public:
  // Space between neighbouring items and rows.
  static constexpr int kItemGap = 4;

  // sortMarks: items take and show sort marks; vertical: one item per row;
  // dragItems: items can be dragged.
  QNItemList(bool sortMarks, bool vertical, bool dragItems);

  [[nodiscard]] bool HasSortMarks() const { return sortMarks_; }
  [[nodiscard]] bool IsVertical() const { return vertical_; }
  [[nodiscard]] bool DragsItems() const { return dragItems_; }

  void SetWrap(bool on);
  [[nodiscard]] bool IsWrapping() const { return wrap_; }

  // Sort marks of item `index` (refused without sort marks or outside).
  bool SetSortMark(int index, int mark);
  bool SetSecondSortMark(int index, bool on);
  // Asks the pane container for every item's rank (-1 without one).
  void RefreshSortRanks();

  void Arrange(QNPoint origin) override;

 protected:
  void ItemCreated(QNPanelItem& item) override;

 private:
  bool sortMarks_;
  bool vertical_;
  bool dragItems_;
  bool wrap_ = false;
};
