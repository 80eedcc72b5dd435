// CQPSortDialog: edits the sorts of one request of a query, as toolkit-free
// dialog logic run by QNUI::RunModal. On the left the universe's classes and
// objects (CQPSortObjectTreeList), on the right the ordered sorts
// (CSortTreeList); the dialog works on a copy of the request's sorts and
// writes it back only on OK, so Cancel (or the close box) changes nothing.
//
//   control | id    | text  | role
//   --------|-------|-------|------------------------------------------
//   check   | 1012  | 25367 | hide objects that are already sorted
//   buttons | 1001, 1002 | 25358, 25359 | add / remove the selected
//           | 1004, 1005 | 25360, 25361 | ascending / descending
//           | 1007, 1008 | 25362, 25363 | move the selected sort up / down
//           | 1, 2, 57670 | 25364-25366 | OK, Cancel, Help
//   texts   | 1014, 1016, 1017 | 25368-25370 |
//   trees   | 1000, 1003 | | objects, sorts (both multiple selection)
//   picture | 1013  |       | beside the sorts
//
// Besides the buttons: a double click on an object adds it, one on a sort
// turns its order round; dragging objects onto the sorts adds them and
// dragging sorts onto the objects removes them (a drop onto the tree the
// drag came from is refused).
#pragma once

#include <cstdint>
#include <memory>

#include "groundlib/qnstring.h"
#include "qpan/sort_dialog_lists.h"
#include "viewkit/dialog.h"

class _QNRequest;
class _QNReqSortPart;

class CQPSortDialog : public QNDialogLogic {
 public:
  static constexpr int kTemplate = 25002;
  static constexpr int kHelpContext = 6454;
  static constexpr int kControlObjects = 1000;
  static constexpr int kControlAdd = 1001;
  static constexpr int kControlRemove = 1002;
  static constexpr int kControlSorts = 1003;
  static constexpr int kControlAscending = 1004;
  static constexpr int kControlDescending = 1005;
  static constexpr int kControlMoveUp = 1007;
  static constexpr int kControlMoveDown = 1008;
  static constexpr int kControlHideSorted = 1012;
  static constexpr int kControlSortPicture = 1013;
  static constexpr int kControlObjectsLabel = 1014;
  static constexpr int kControlSortsLabel = 1016;
  static constexpr int kControlHint = 1017;
  static constexpr int kControlHelp = 57670;

  // The request (not owned) must outlive the dialog; panel may be null.
  CQPSortDialog(QNSortDialogPanel* panel, _QNRequest* request);
  ~CQPSortDialog() override;
  CQPSortDialog(const CQPSortDialog&) = delete;
  CQPSortDialog& operator=(const CQPSortDialog&) = delete;

  // Runs the dialog: 1 when OK wrote the sorts back, 2 when cancelled, -1
  // when it could not open.
  int Run();

  [[nodiscard]] QNString Title() const override;
  [[nodiscard]] int TemplateId() const override { return kTemplate; }
  [[nodiscard]] int HelpContext() const override { return kHelpContext; }
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

  // The copy being edited (tests look at it while the dialog runs).
  [[nodiscard]] const _QNReqSortPart* WorkingSorts() const { return working_.get(); }

 private:
  void AddSelectedObjects(QNDialogState& state);
  void RemoveSelectedSorts(QNDialogState& state);
  void SetSelectedOrders(int32_t order);
  void ToggleLastSelected();
  void RefreshObjectTree(QNDialogState& state);
  void UpdateButtons(QNDialogState& state);
  bool OnDrop(QNDialogState& state, const QNDialogEvent& event);

  QNSortDialogPanel* panel_ = nullptr;
  _QNRequest* request_ = nullptr;
  std::unique_ptr<_QNReqSortPart> working_;
  // Made when the dialog opens, on its state.
  std::unique_ptr<CSortTreeList> sortList_;
  std::unique_ptr<CQPSortObjectTreeList> objectTree_;
};
