// Models of the list, combo, edit, progress and picture controls, held in a
// window's control set (viewkit/control_set.h) beside the tree
// (viewkit/tree_control.h). The list, combo and edit models keep their
// items, single selection and text in the control's QNControlState, the
// values scripts set and views show; the models add what that state lacks
// and keep it consistent (a selection inside the items, a text within its
// limit). Out-of-range indexes answer -1, false or an empty text and change
// nothing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "viewkit/control_set.h"
#include "viewkit/dialog.h"

class QNImageList;

// Items shared by list boxes and combo boxes.
class QNItemsControl : public QNControlModel {
 public:
  explicit QNItemsControl(QNControlState& base) : base_(base) {}

  // Answers the new item's index. InsertString(-1, ...) appends.
  int AddString(std::string_view text);
  int InsertString(int index, std::string_view text);
  bool DeleteString(int index);
  void ResetContent();
  [[nodiscard]] int Count() const { return base_.items.Count(); }
  [[nodiscard]] QNString ItemText(int index) const;
  // The first item equal to text (case-insensitive), or -1.
  [[nodiscard]] int FindExact(std::string_view text) const;
  // The single selection; -1 clears it.
  virtual bool SetCurSel(int index);
  [[nodiscard]] int CurSel() const;
  // A value the caller keeps with an item (0 until set), moving with the
  // item as others are inserted or deleted; out-of-range indexes answer 0.
  [[nodiscard]] std::intptr_t ItemData(int index) const;
  bool SetItemData(int index, std::intptr_t data);
  // The first item holding the datum, or -1.
  [[nodiscard]] int FindData(std::intptr_t data) const;

 protected:
  QNControlState& base_;
  // Hooks for the item list's changes, so that derived state follows.
  virtual void ItemInserted(int /*index*/) {}
  virtual void ItemDeleted(int /*index*/) {}
  virtual void ItemsCleared() {}

 private:
  std::vector<std::intptr_t> data_;  // may be shorter than the items
};

class QNListControl : public QNItemsControl {
 public:
  using QNItemsControl::QNItemsControl;
  [[nodiscard]] QNControlKind Kind() const override { return QNControlKind::ListBox; }

  // Multiple selection: each item is selected or not, and the single
  // selection (CurSel) is the caret. Switching it off keeps the caret only.
  void SetMultipleSelection(bool on);
  [[nodiscard]] bool IsMultipleSelection() const { return multiple_; }
  // With single selection, SetSel(i, true) is SetCurSel(i).
  bool SetSel(int index, bool on);
  [[nodiscard]] bool IsSelected(int index) const;
  // Selected items in order.
  [[nodiscard]] QNIntArray SelectedItems() const;
  bool SetCurSel(int index) override;

 private:
  void ItemInserted(int index) override;
  void ItemDeleted(int index) override;
  void ItemsCleared() override { selected_.clear(); }

  bool multiple_ = false;
  std::vector<bool> selected_;  // multiple selection only; may be shorter than the items
};

class QNComboControl : public QNItemsControl {
 public:
  using QNItemsControl::QNItemsControl;
  [[nodiscard]] QNControlKind Kind() const override { return QNControlKind::Combo; }

  // A drop-down list (the default) shows only its items; an editable combo
  // box takes any text in its edit field.
  void SetEditable(bool on) { editable_ = on; }
  [[nodiscard]] bool IsEditable() const { return editable_; }
  // Selecting an item shows its text; -1 empties the text.
  bool SetCurSel(int index) override;
  // Editable: takes the text and selects the item equal to it (or none).
  // Drop-down list: selects the item equal to it; false when there is none.
  bool SetText(std::string_view text);
  [[nodiscard]] QNString Text() const { return base_.text; }

 private:
  void ItemDeleted(int index) override;
  void ItemsCleared() override;

  bool editable_ = false;
};

class QNEditControl : public QNControlModel {
 public:
  explicit QNEditControl(QNControlState& base) : base_(base) {}
  [[nodiscard]] QNControlKind Kind() const override { return QNControlKind::Edit; }

  // The text, cut at the limit (whole UTF-8 characters).
  void SetText(std::string_view text);
  [[nodiscard]] QNString Text() const { return base_.text; }
  // Most characters the edit takes; 0 for no limit. A shorter limit cuts
  // the present text.
  void SetLimit(int characters);
  [[nodiscard]] int Limit() const { return limit_; }
  void SetReadOnly(bool on) { readOnly_ = on; }
  [[nodiscard]] bool IsReadOnly() const { return readOnly_; }
  void SetMultiLine(bool on) { multiLine_ = on; }
  [[nodiscard]] bool IsMultiLine() const { return multiLine_; }
  // The text is shown masked.
  void SetPassword(bool on) { password_ = on; }
  [[nodiscard]] bool IsPassword() const { return password_; }

 private:
  QNControlState& base_;
  int limit_ = 0;
  bool readOnly_ = false;
  bool multiLine_ = false;
  bool password_ = false;
};

class QNProgressControl : public QNControlModel {
 public:
  [[nodiscard]] QNControlKind Kind() const override { return QNControlKind::Progress; }

  // The ends are swapped when given in reverse; the position is brought
  // into the new range.
  void SetRange(int32_t minimum, int32_t maximum);
  // Brought into the range.
  void SetPosition(int32_t position);
  // Moves the position by delta, stopping at the ends.
  void Offset(int32_t delta);
  [[nodiscard]] int32_t Minimum() const { return minimum_; }
  [[nodiscard]] int32_t Maximum() const { return maximum_; }
  [[nodiscard]] int32_t Position() const { return position_; }
  // How far the bar is filled, 0 to 1000 (0 for an empty range).
  [[nodiscard]] int Permille() const;

 private:
  static constexpr int32_t kDefaultMaximum = 100;
  int32_t minimum_ = 0;
  int32_t maximum_ = kDefaultMaximum;
  int32_t position_ = 0;
};

// A picture control shows either a whole picture resource or one image of
// an image list.
class QNPictureControl : public QNControlModel {
 public:
  [[nodiscard]] QNControlKind Kind() const override { return QNControlKind::Picture; }

  // A picture resource, 1 to 65535; 0 shows nothing. Refused outside.
  bool SetPicture(int32_t pictureId);
  [[nodiscard]] int32_t PictureId() const { return pictureId_; }
  // Image index of the list's bitmap; refused for an invalid list or a
  // negative index. Replaces the picture, as SetPicture replaces the image.
  bool SetImage(const QNImageList& images, int index);
  [[nodiscard]] int32_t ImageBitmapId() const { return imageBitmap_; }
  [[nodiscard]] int32_t ImageWidth() const { return imageWidth_; }
  [[nodiscard]] int ImageIndex() const { return imageIndex_; }  // -1: no image

 private:
  int32_t pictureId_ = 0;
  int32_t imageBitmap_ = 0;
  int32_t imageWidth_ = 0;
  int imageIndex_ = -1;
};
