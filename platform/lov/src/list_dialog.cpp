// The list-of-values window's logic.
#include "lov_service/list_dialog.h"

#include "lov_service/texts.h"
#include "utilkit/restext.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"

// Runs the choice window on copies of the values it is given. OnInit fills the list and selects
// the earlier choice, OnEvent reacts to the list and to OK, and TakeChoice copies the selected
// texts into `chosen_` just before the window ends. The caller reads Chosen() afterwards, and it
// stays empty if the window ends in another way. UpdateOk has to run after each change of the
// selection, since the OK button does not follow the list by itself.
QNLOVListDialog::QNLOVListDialog(const QNStringList& values, bool multiple, const QNStringList& chosenBefore,
                                 std::string_view title)
    : values_(values), multiple_(multiple), chosenBefore_(chosenBefore), title_(title) {}

QNString QNLOVListDialog::Title() const {
  QNString caption = QNResourceString(kQNLOVTextCaption);
  if (title_.IsEmpty()) return caption;
  return QNString(caption.str() + " - " + title_.str());
}

bool QNLOVListDialog::OnInit(QNDialogState& state) {
  if (!state.Bind({kQNLOVControlHeader, kQNLOVControlList, kQNControlOK, kQNControlCancel})) return false;
  QNListControl* list = state.Models().List(kQNLOVControlList);
  if (list == nullptr) return false;
  state.SetText(kQNLOVControlHeader, QNResourceString(multiple_ ? kQNLOVTextChooseSeveral : kQNLOVTextChooseOne).view());
  list->ResetContent();
  list->SetMultipleSelection(multiple_);
  // Added in the order of `values_`, so an index found in `values_` below is also the index in the
  // list box.
  for (const QNString& value : values_) list->AddString(value.view());
  for (const QNString& before : chosenBefore_) {
    const int index = values_.IndexOf(before.view());
    // An earlier choice may no longer be among the values. With a, b in the list and x, b, a
    // chosen before, single selection skips x, selects b and stops.
    if (index < 0) continue;
    list->SetSel(index, true);
    if (!multiple_) break;
  }
  UpdateOk(state);
  return true;
}

void QNLOVListDialog::UpdateOk(QNDialogState& state) const {
  const QNListControl* list = state.Models().FindList(kQNLOVControlList);
  state.Enable(kQNControlOK, list != nullptr && list->SelectedItems().Count() > 0);
}

void QNLOVListDialog::TakeChoice(QNDialogState& state) {
  // Cleared first, so a missing list control leaves nothing chosen rather than an older choice.
  chosen_.Clear();
  const QNListControl* list = state.Models().FindList(kQNLOVControlList);
  if (list == nullptr) return;
  const QNIntArray selected = list->SelectedItems();
  for (int i = 0; i < selected.Count(); ++i) chosen_.Append(list->ItemText(selected.At(i)));
}

bool QNLOVListDialog::OnEvent(QNDialogState& state, const QNDialogEvent& event) {
  if (event.control == kQNLOVControlList) {
    QNListControl* list = state.Models().FindList(kQNLOVControlList);
    if (list == nullptr) return false;
    if (!multiple_ && event.code == kQNNotifyListActivate && event.detail >= 0 && event.detail < list->Count()) {
      // TakeChoice reads the selection, so the activated row is made the selected one first.
      list->SetCurSel(event.detail);
      TakeChoice(state);
      state.End(kQNControlOK);
      return true;
    }
    // Other list events end up here, including a double click in multiple selection, which does
    // not close the window.
    UpdateOk(state);
    return true;
  }
  if (event.control == kQNControlOK && event.code == kQNNotifyPress) {
    TakeChoice(state);
    if (chosen_.IsEmpty()) return true;  // nothing to take: the window stays
    state.End(kQNControlOK);
    return true;
  }
  return false;
}
