// The interrupt dialog and the fetch progress dialog.
#include "fetchcore/dialogs.h"

#include "fetchcore/texts.h"
#include "utilkit/restext.h"
#include "viewkit/controls.h"

QNString QNDAInterruptDlg::Title() const { return QNResourceString(kQNTextInterruptCaption); }

// Keeps choice_ and the radio buttons in step: choice 2 checks control 1002 and clears 1000, 1001
// and 1003.
void QNDAInterruptDlg::Select(QNDialogState& state, int choice) {
  choice_ = choice;
  for (int i = 0; i < kQNDAChoiceCount; ++i) state.SetCheck(kControlFirstChoice + i, i == choice ? 1 : 0);
}

bool QNDAInterruptDlg::OnInit(QNDialogState& state) {
  // Binding comes first, so a template lacking a control fails before anything is set.
  if (!state.Bind({kQNControlOK, kControlHelp, kControlFirstChoice, kControlFirstChoice + 1, kControlFirstChoice + 2,
                   kControlFirstChoice + 3, kControlPicture, kControlExplanation}))
    return false;
  state.SetText(kQNControlOK, QNResourceString(kQNTextOK));
  state.SetText(kControlHelp, QNResourceString(kQNTextHelp));
  state.SetText(kControlExplanation, QNResourceString(kQNTextInterruptExplanation));
  // The order must follow QNDAInterruptChoice, as the index is both the end code and the offset
  // from the first radio button.
  const int32_t choiceTexts[kQNDAChoiceCount] = {kQNTextChoiceGoOn, kQNTextChoiceKeep, kQNTextChoiceDiscard,
                                                 kQNTextChoiceRestore};
  for (int i = 0; i < kQNDAChoiceCount; ++i) state.SetText(kControlFirstChoice + i, QNResourceString(choiceTexts[i]));
  Select(state, kQNDAChoiceKeep);
  // OnEvent tests the same flag again, so an event for the disabled button cannot select it.
  state.Enable(kControlFirstChoice + kQNDAChoiceRestore, !restoreDisabled_);
  // The picture is optional: failing to set it does not stop the dialog.
  if (QNPictureControl* picture = state.Models().Picture(kControlPicture)) (void)picture->SetPicture(kPicture);
  return true;
}

bool QNDAInterruptDlg::OnEvent(QNDialogState& state, const QNDialogEvent& event) {
  const bool pressed = event.kind == QNDialogEvent::Kind::Click;
  if (pressed && event.control == kQNControlOK) {
    state.End(choice_);
    return true;
  }
  if (pressed && event.control == kQNControlCancel) {
    // Closing the dialog is no decision to stop: fetching goes on.
    choice_ = kQNDAChoiceGoOn;
    state.End(kQNDAChoiceGoOn);
    return true;
  }
  // Controls other than the radio buttons fall outside 0 to 3: the explanation, 1004, gives 4.
  const int choice = event.control - kControlFirstChoice;
  if ((pressed || event.kind == QNDialogEvent::Kind::Select) && choice >= 0 && choice < kQNDAChoiceCount) {
    if (choice == kQNDAChoiceRestore && restoreDisabled_) return true;  // nothing to restore
    Select(state, choice);
    return true;
  }
  return false;
}

bool QNDAFetchProgressDlg::OnInit(QNDialogState& state) {
  if (!state.Bind({kControlStop, kControlProgress})) return false;
  QNProgressControl* progress = state.Models().Progress(kControlProgress);
  if (progress == nullptr) return false;
  progress->SetRange(0, rangeEnd_);
  // Cleared on each start, so a stop from an earlier showing does not carry over.
  stopRequested_ = false;
  return true;
}

bool QNDAFetchProgressDlg::OnEvent(QNDialogState& state, const QNDialogEvent& event) {
  if (event.kind == QNDialogEvent::Kind::Click && event.control == kControlStop) {
    // The flag outlasts the window, so StopRequested still answers after the dialog has ended.
    stopRequested_ = true;
    state.End(kControlStop);
  }
  return true;
}
