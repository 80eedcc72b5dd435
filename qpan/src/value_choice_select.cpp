// The value selection: lists the caller's named items and answers the ones
// selected on OK.
#include <utility>

#include "qpan/value_choice.h"
#include "qpan/value_choice_texts.h"
#include "utilkit/restext.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/ui.h"

namespace {

// Shows the caller's items in a modal list with a description beside it and keeps the indexes of
// those selected. OnInit leaves out items without a name, so list rows and items can differ in
// number; `entryItems_` maps a row back to its item, and both ShowDescription and the OK branch go
// through it. The items are read through the caller's pointer while the dialog runs, so they must
// not change until it ends.
struct ControlText {
  int control;
  int32_t text;
};

constexpr ControlText kControlTexts[] = {
    {kQNControlOK, kQNTextValueSelectOK},
    {kQNControlCancel, kQNTextValueSelectCancel},
    {CQPValueSelectDialog::kControlHelp, kQNTextValueSelectHelp},
    {CQPValueSelectDialog::kControlListLabel, kQNTextValueSelectListLabel},
    {CQPValueSelectDialog::kControlDescriptionLabel, kQNTextValueSelectDescriptionLabel},
};

}  // namespace

int CQPValueSelectDialog::Run() { return QNUI::RunModal(*this, kEndCancel); }

QNString CQPValueSelectDialog::Title() const { return QNResourceFormat(kQNTextValueSelectCaption, name_); }

bool CQPValueSelectDialog::OnInit(QNDialogState& state) {
  if (!state.Bind({kQNControlOK, kQNControlCancel, kControlHelp, kControlListLabel, kControlList,
                   kControlDescriptionLabel, kControlDescription}))
    return false;
  QNListControl* list = state.Models().List(kControlList);
  if (list == nullptr) return false;
  for (const ControlText& entry : kControlTexts) state.SetText(entry.control, QNResourceString(entry.text));

  chosen_.clear();
  entryItems_.clear();
  list->ResetContent();
  if (items_ != nullptr) {
    for (size_t i = 0; i < items_->size(); ++i) {
      const QNValueSelectItem& item = (*items_)[i];
      if (item.name.IsEmpty()) continue;
      list->AddString(item.name.view());
      // Names "A", "" and "C" give rows 0 and 1 with `entryItems_` holding 0 and 2, so row 1
      // stands for item 2.
      entryItems_.push_back(i);
    }
  }
  list->SetMultipleSelection(multiple_);
  list->SetSel(0, true);
  // Shows the text for the initial selection without waiting for a select event.
  ShowDescription(state);
  return true;
}

// The description of the current entry's item; an item without one leaves
// the text empty rather than showing another item's.
void CQPValueSelectDialog::ShowDescription(QNDialogState& state) const {
  const QNListControl* list = state.Models().FindList(kControlList);
  const int entry = list != nullptr ? list->CurSel() : -1;
  QNString description;
  if (items_ != nullptr && entry >= 0 && static_cast<size_t>(entry) < entryItems_.size())
    description = (*items_)[entryItems_[static_cast<size_t>(entry)]].description;
  state.SetText(kControlDescription, description.view());
}

bool CQPValueSelectDialog::OnEvent(QNDialogState& state, const QNDialogEvent& event) {
  if (event.control == kControlList && event.code == kQNNotifyListSelect) {
    ShowDescription(state);
    return true;
  }
  if (event.code != kQNNotifyPress) return false;
  if (event.control == kQNControlOK) {
    chosen_.clear();
    if (const QNListControl* list = state.Models().FindList(kControlList)) {
      // These are list rows; `chosen_` receives item indexes, which the caller can use directly on
      // its own vector.
      const QNIntArray selected = list->SelectedItems();
      for (int i = 0; i < selected.Count(); ++i) {
        const int entry = selected.At(i);
        if (entry >= 0 && static_cast<size_t>(entry) < entryItems_.size())
          chosen_.push_back(entryItems_[static_cast<size_t>(entry)]);
      }
    }
    // ChooseContexts compares the result of Run with this same code, so the two must change
    // together. OK ends the dialog even with nothing selected, leaving `chosen_` empty.
    state.End(kQNControlOK);
    return true;
  }
  if (event.control == kQNControlCancel) {
    chosen_.clear();
    state.End(kEndCancel);
    return true;
  }
  return false;
}
