// The picker dialog of objpick/templates.tsv as a dialog logic, with its
// class-and-object tree list, for the window tests and the Qt benchmark.
#pragma once

#include <memory>

#include "objpick/cls_obj_tree_list.h"
#include "viewkit/dialog.h"
#include "viewkit/notify_codes.h"

// objpick/templates.tsv: the picker and its tree.
inline constexpr int kPickerTemplate = 7101;
inline constexpr int kPickerTree = 7102;

class PickerLogic final : public QNDialogLogic {
 public:
  // fillOnInit: the list is filled as the window opens; otherwise it stays
  // empty until the caller refills it.
  explicit PickerLogic(QNUniverse& universe, bool fillOnInit = true)
      : universe_(universe), fillOnInit_(fillOnInit) {}
  [[nodiscard]] QNString Title() const override { return "Objects"; }
  [[nodiscard]] int TemplateId() const override { return kPickerTemplate; }
  [[nodiscard]] bool OnInit(QNDialogState& state) override {
    if (!state.Bind({kQNControlOK, kQNControlCancel, kPickerTree})) return false;
    list = std::make_unique<QNClsObjTreeList>(&state, &universe_);
    if (!list->CreateControl(kPickerTree, 1, 0)) return false;
    if (fillOnInit_) list->Refill(-1);
    return true;
  }
  bool OnEvent(QNDialogState&, const QNDialogEvent& event) override {
    if (event.control == kPickerTree && event.code == kQNNotifyTreeSelect) lastSelected = event.detail;
    return false;
  }

  std::unique_ptr<QNClsObjTreeList> list;
  // The node the last tree selection notice named; -1 before any.
  int lastSelected = -1;

 private:
  QNUniverse& universe_;
  bool fillOnInit_;
};
