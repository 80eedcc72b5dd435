// QNTabControl: the model of a tab bar (template kind "tab"), held in a
// window's control set. Each tab has a label, an image of the bar's image
// list (-1: none) and an item datum the window's logic keeps with it (a
// request, a page). The labels and the selected tab live in the control's
// QNControlState (items, selection), so scripts and views see them; the
// model adds the images, the data and whether the bar is shown at all.
// Out-of-range indexes answer -1, false or an empty text and change nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "groundlib/qnstring.h"
#include "viewkit/control_set.h"
#include "viewkit/dialog.h"
#include "viewkit/image_list.h"

class QNTabControl : public QNControlModel {
 public:
  explicit QNTabControl(QNControlState& base) : base_(base) {}
  [[nodiscard]] QNControlKind Kind() const override { return QNControlKind::Tab; }

  // Inserts a tab before `index` (-1 or the count: at the end) and answers
  // its index; -1 for an index outside 0..count. The selection stays on
  // the tab it was on.
  int InsertItem(int index, std::string_view text, int image = -1, std::intptr_t data = 0);
  // Removes the tab; a selected tab leaves no selection, a later one moves
  // down with its tab.
  bool DeleteItem(int index);
  void DeleteAllItems();
  [[nodiscard]] int Count() const { return base_.items.Count(); }

  [[nodiscard]] QNString ItemText(int index) const;
  bool SetItemText(int index, std::string_view text);
  // The image index (-1: none); setting one needs an image list and is
  // refused for an index below -1.
  [[nodiscard]] int ItemImage(int index) const;
  bool SetItemImage(int index, int image);
  [[nodiscard]] std::intptr_t ItemData(int index) const;
  bool SetItemData(int index, std::intptr_t data);
  // The first tab holding the datum, or -1.
  [[nodiscard]] int FindData(std::intptr_t data) const;

  // The selected tab (-1: none); -1 clears the selection.
  bool SetCurSel(int index);
  [[nodiscard]] int CurSel() const;

  void SetImageList(const QNImageList& images) { images_ = images; }
  [[nodiscard]] const std::optional<QNImageList>& ImageList() const { return images_; }

  // A hidden bar keeps its tabs; windows show it only when asked (a window
  // with one page usually hides it).
  void ShowBar(bool on) { barShown_ = on; }
  [[nodiscard]] bool IsBarShown() const { return barShown_; }

 private:
  struct Extra {
    int image = -1;
    std::intptr_t data = 0;
  };
  [[nodiscard]] bool IsIndex(int index) const { return index >= 0 && index < Count(); }

  QNControlState& base_;
  std::vector<Extra> extras_;  // parallel to base_.items
  std::optional<QNImageList> images_;
  bool barShown_ = false;
};
