// QNLOVListDialog: the window in which the user chooses from a list of
// values (template 26100: a header, the list box 1001, OK and Cancel).
//
// Single selection: OK takes the selected value; a double click on a value
// takes it and closes. Multiple selection: OK takes every selected value.
// OK is enabled only while a value is selected. The values given as chosen before start selected (in
// single selection the first of them that the list holds).
#pragma once

#include <string_view>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"

inline constexpr int kQNLOVDialogTemplate = 26100;
inline constexpr int kQNLOVControlHeader = 1000;
inline constexpr int kQNLOVControlList = 1001;

class QNLOVListDialog final : public QNDialogLogic {
 public:
  // title: what the window is about (the object's name); shown after the
  // caption text.
  QNLOVListDialog(const QNStringList& values, bool multiple, const QNStringList& chosenBefore,
                  std::string_view title);

  [[nodiscard]] QNString Title() const override;
  [[nodiscard]] int TemplateId() const override { return kQNLOVDialogTemplate; }
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

  // After OK: the chosen values, in the list's order.
  [[nodiscard]] const QNStringList& Chosen() const { return chosen_; }

 private:
  void UpdateOk(QNDialogState& state) const;
  void TakeChoice(QNDialogState& state);

  QNStringList values_;
  bool multiple_;
  QNStringList chosenBefore_;
  QNString title_;
  QNStringList chosen_;
};
