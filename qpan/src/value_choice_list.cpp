// The choice among the data provider's existing prompts: lists the names its
// variables object holds and answers the one chosen on OK.
#include "dataprovider/dataprovider.h"
#include "qpan/value_choice.h"
#include "qpan/value_choice_texts.h"
#include "utilkit/restext.h"
#include "valuekit/variables.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/ui.h"

namespace {

// Runs a modal dialog over the names in the provider's variables object and keeps the chosen one.
// OnInit fills `texts_` and the list control in the same order, so a list position is also an
// index into `texts_`; GetChosenText relies on that to turn the current entry back into a name.
// OnEvent records the name on each list selection and again on OK.
struct ControlText {
  int control;
  int32_t text;
};

constexpr ControlText kControlTexts[] = {
    {kQNControlOK, kQNTextChoiceListOK},
    {kQNControlCancel, kQNTextChoiceListCancel},
    {CQPChoiceListDialog::kControlHelp, kQNTextChoiceListHelp},
    {CQPChoiceListDialog::kControlLabel, kQNTextChoiceListLabel},
};

}  // namespace

int CQPChoiceListDialog::Run() { return QNUI::RunModal(*this, kEndCancel); }

QNString CQPChoiceListDialog::Title() const { return QNResourceString(kQNTextChoiceListCaption); }

bool CQPChoiceListDialog::OnInit(QNDialogState& state) {
  if (!state.Bind({kControlList, kQNControlOK, kQNControlCancel, kControlHelp, kControlLabel})) return false;
  QNListControl* list = state.Models().List(kControlList);
  if (list == nullptr) return false;
  for (const ControlText& entry : kControlTexts) state.SetText(entry.control, QNResourceString(entry.text));

  // A provider without variables has no prompts to offer: the list is empty.
  texts_.clear();
  chosen_ = QNString();
  QNVKVariables* variables = nullptr;
  if (provider_.GetVariables(variables).IsSuccess() && variables != nullptr) texts_ = variables->Names();
  list->ResetContent();
  for (const QNString& text : texts_) list->AddString(text.view());
  // The first name is preselected while `chosen_` is still empty; OK reads the selection afresh,
  // so pressing it at once answers that name.
  list->SetCurSel(texts_.empty() ? -1 : 0);
  return true;
}

bool CQPChoiceListDialog::GetChosenText(const QNDialogState& state, QNString& out) const {
  const QNListControl* list = state.Models().FindList(kControlList);
  const int entry = list != nullptr ? list->CurSel() : -1;
  // With three names, entries 0 to 2 pass; -1 and 3 answer false and leave `out` as it was.
  if (entry < 0 || static_cast<size_t>(entry) >= texts_.size()) return false;
  out = texts_[static_cast<size_t>(entry)];
  return true;
}

bool CQPChoiceListDialog::OnEvent(QNDialogState& state, const QNDialogEvent& event) {
  if (event.control == kControlList &&
      (event.code == kQNNotifyListSelect || event.code == kQNNotifyListActivate)) {
    QNString text;
    if (GetChosenText(state, text)) chosen_ = text;
    return true;
  }
  if (event.code != kQNNotifyPress) return false;
  if (event.control == kQNControlOK) {
    // Without a current entry there is nothing to answer: the dialog stays.
    QNString text;
    if (GetChosenText(state, text)) {
      chosen_ = text;
      state.End(kEndOK);
    }
    return true;
  }
  // `chosen_` keeps the last name selected, so it counts as an answer only when the dialog ended
  // with kEndOK.
  if (event.control == kQNControlCancel) {
    state.End(kEndCancel);
    return true;
  }
  return false;
}
