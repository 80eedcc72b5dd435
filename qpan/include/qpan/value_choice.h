// The two small choice dialogs of the query panel, as toolkit-free dialog
// logic run by QNUI::RunModal:
//
// CQPValueSelectDialog lists named items the caller hands over and answers
// the ones the user selected (one, or several with multiple selection on),
// showing the description of the item under the cursor. It is the SQL
// generator's contexts chooser (QNRegisterValueSelectContextChooser).
//
//   control                | id    | text
//   -----------------------|-------|------
//   caption                |       | 25420, the name put into it
//   label, list            | 1005, 1000 | 25421
//   description label, text| 1006, 1004 | 25422
//   OK, Cancel, help       | 1, 2, 57670 | 25423, 25424, 25422
//
// CQPChoiceListDialog lists the data provider's existing prompts (the names
// its variables object holds) and answers the one the user chose.
//
//   control                | id    | text
//   -----------------------|-------|------
//   caption                |       | 25380
//   label, list            | 1003, 1000 | 25381
//   OK, Cancel, help       | 1, 2, 57670 | 25382, 25383, 25384
#pragma once

#include <cstdint>
#include <vector>

#include "groundlib/qnstring.h"
#include "qpan/panel.h"
#include "viewkit/dialog.h"

class QNDataProvider;

// One item the value selection may list. An item without a name is not
// listed; the description shows under the list while the item is current.
struct QNValueSelectItem {
  QNString name;
  QNString description;
};

class CQPValueSelectDialog : public QNDialogLogic {
 public:
  static constexpr int kTemplate = 25010;
  static constexpr int kHelpContext = 6455;
  static constexpr int kControlHelp = 57670;
  static constexpr int kControlList = 1000;
  static constexpr int kControlDescription = 1004;
  static constexpr int kControlListLabel = 1005;
  static constexpr int kControlDescriptionLabel = 1006;
  // What Cancel (and the close box) ends the dialog with.
  static constexpr int kEndCancel = -1;

  // An empty name, no items, multiple selection on.
  CQPValueSelectDialog() = default;

  // Before the run. The items are not owned and must outlive the dialog.
  void SetItems(const std::vector<QNValueSelectItem>* items) { items_ = items; }
  void SetName(QNString name) { name_ = std::move(name); }
  void SetMultipleSelection(bool on) { multiple_ = on; }

  // Runs the dialog modally: 1 (OK) or kEndCancel; batch mode and the
  // headless default answer kEndCancel.
  int Run();
  // The chosen items as indexes into the caller's items, in list order;
  // empty when the user cancelled or chose nothing (the null answer).
  [[nodiscard]] const std::vector<size_t>& Chosen() const { return chosen_; }

  [[nodiscard]] QNString Title() const override;
  [[nodiscard]] int TemplateId() const override { return kTemplate; }
  [[nodiscard]] int HelpContext() const override { return kHelpContext; }
  // Fails when one of the dialog's controls is missing.
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

 private:
  void ShowDescription(QNDialogState& state) const;

  const std::vector<QNValueSelectItem>* items_ = nullptr;
  QNString name_;
  bool multiple_ = true;
  std::vector<size_t> entryItems_;  // per list entry, the item it was made from
  std::vector<size_t> chosen_;
};

class CQPChoiceListDialog : public QNDialogLogic {
 public:
  static constexpr int kTemplate = 25015;
  static constexpr int kHelpContext = 6458;
  static constexpr int kControlHelp = 57670;
  static constexpr int kControlList = 1000;
  static constexpr int kControlLabel = 1003;
  static constexpr int kEndOK = 1;
  static constexpr int kEndCancel = 2;

  // The parent window is the caller's concern (no toolkit here); the data
  // provider is not owned and must outlive the dialog. The operand's current
  // text is kept for the caller; neither the list nor the choice depends on it.
  CQPChoiceListDialog(void* parentWindow, QNDataProvider& provider, QNString currentText)
      : parent_(parentWindow), provider_(provider), currentText_(std::move(currentText)) {}

  // Runs the dialog modally: kEndOK with a chosen text, or kEndCancel.
  int Run();
  // The prompt chosen (valid after a run that answered kEndOK).
  [[nodiscard]] const QNString& ChosenText() const { return chosen_; }
  // The prompt names listed, in list order.
  [[nodiscard]] const std::vector<QNString>& Texts() const { return texts_; }
  [[nodiscard]] const QNString& CurrentText() const { return currentText_; }
  [[nodiscard]] void* ParentWindow() const { return parent_; }

  [[nodiscard]] QNString Title() const override;
  [[nodiscard]] int TemplateId() const override { return kTemplate; }
  [[nodiscard]] int HelpContext() const override { return kHelpContext; }
  // Fails when one of the dialog's controls is missing.
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

 private:
  // The text of the list's current entry: false when there is none.
  bool GetChosenText(const QNDialogState& state, QNString& out) const;

  void* parent_;
  QNDataProvider& provider_;
  QNString currentText_;
  std::vector<QNString> texts_;  // entry i of the list shows texts_[i]
  QNString chosen_;
};

// The contexts chooser that asks the user with the value selection: the
// candidates' names and descriptions, several may be chosen, the request's
// name in the caption.
[[nodiscard]] QNQpanContextChooser QNValueSelectContextChooser();
// Registers it as the SQL generator's chooser (panel.h); answers the one it
// replaced. The windows layer calls it once it can show dialogs.
QNQpanContextChooser QNRegisterValueSelectContextChooser();
