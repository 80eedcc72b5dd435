// Control makers: the classes behind a template's "custom:<ClassName>"
// controls. A maker is a class of groundlib's class registry derived from
// QNControlMaker (QN_DECLARE_CLASS / QN_IMPLEMENT_CLASS with
// QNControlMaker::classRecord() as base), so it registers itself at load and
// viewkit creates it by class name. When a dialog's state is made from its
// template, each custom control's maker is created, its Create is called and
// the maker is kept by the state (QNDialogState::Maker) as long as the
// dialog lives.
#pragma once

#include <memory>
#include <string_view>

#include "groundlib/object.h"
#include "viewkit/dialog.h"

class QNControlMaker : public QNObject {
  QN_DECLARE_CLASS(QNControlMaker)

 public:
  // Makes control `controlId` of the dialog: gives it its kind and initial
  // model (for example a combo box with its first entry selected) at the
  // rectangle (empty when the layout places it). Answers 1 when made, 0
  // when not.
  virtual int Create(QNDialogState& dialog, const QNRect& rect, int controlId);
  // The size the layout gives the control when the template sets none.
  [[nodiscard]] virtual int GetDefaultSize() const;

  [[nodiscard]] int ControlId() const { return controlId_; }

 protected:
  // Records the control the maker made (the base's hand-over).
  void SetControl(int controlId) { controlId_ = controlId; }

 private:
  int controlId_ = 0;
};

// Creates the maker of a class by name: null when no such class is
// registered, it is abstract or it is no control maker.
[[nodiscard]] std::unique_ptr<QNControlMaker> QNCreateControlMaker(std::string_view className);

// Makes a custom control of the dialog with the maker of className, keeps
// the maker in the state and answers 1; 0 (and the control stays a plain
// unknown one) when there is no maker or its Create fails.
int QNMakeCustomControl(QNDialogState& dialog, int controlId, std::string_view className,
                        const QNRect& rect = {});
