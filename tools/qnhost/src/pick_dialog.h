// The universe object picker of `qnhost pick`: a dialog whose tree shows a
// universe's classes with their objects (or predefined conditions) as the
// query panel shows them, and which gives back the items chosen.
//
// The logic has no toolkit: a script, the headless default or a real window
// (qtview) runs it alike. OK, or Enter / Ctrl+Enter on the tree, ends it
// with the selection taken; Cancel (the close box, Escape) ends it with 2.
// A script selects as a user clicks: a selection step (tree selection 1302)
// selects its node alone, -1 none; a notification 1302 with the node as
// detail adds it, as a Ctrl+click does.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"

class QNCOTreeList;
class QNUniverse;

// The picker's template and its tree control.
inline constexpr int kQNPickTemplateId = 7101;
inline constexpr int kQNPickTreeId = 7102;

struct QNPickedItem {
  QNString name;  // class\name (a class: its own name)
  int32_t id = 0;
  int32_t type = 0;  // 2 class, 3 object, 4 predefined condition
};

class QNPickDialog final : public QNDialogLogic {
 public:
  // conditions: show predefined conditions instead of objects.
  QNPickDialog(QNUniverse& universe, bool conditions);
  ~QNPickDialog() override;

  [[nodiscard]] QNString Title() const override;
  [[nodiscard]] int TemplateId() const override { return kQNPickTemplateId; }
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

  // What was chosen when the dialog ended with 1, in tree order.
  [[nodiscard]] const std::vector<QNPickedItem>& Picked() const { return picked_; }
  // The list on the dialog's tree, while the dialog's state lives (null
  // before OnInit).
  [[nodiscard]] QNCOTreeList* List() const { return list_.get(); }

 private:
  void TakeSelection();

  QNUniverse& universe_;
  bool conditions_;
  std::unique_ptr<QNCOTreeList> list_;
  std::vector<QNPickedItem> picked_;
};
