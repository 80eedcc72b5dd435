// The UI service's modal run of a wizard sheet: batch mode, the script, the
// window backend and the headless default, in that order.
#include "groundlib/trace.h"
#include "ui_internal.h"
#include "utilkit/batchmode.h"
#include "viewkit/notify_codes.h"
#include "viewkit/wizard.h"

namespace {

// Plays the steps of the script's expectation on the run.
void PlaySteps(QNWizardRun& run, const QNUIScript::Expectation& e, QNUIScript& script) {
  const QNString& title = run.Logic().Title();
  for (const QNDialogStep& step : e.steps) {
    // Tested before each step, since any dispatched event may end the run. The steps left over are
    // reported once and not played.
    if (run.IsEnded()) {
      script.AddError(QNString::Format("wizard \"%b\" ended before its last step", title));
      return;
    }
    // An id that the current page has as a control is left to MakeStepEvent; only the others are
    // taken as sheet buttons.
    const bool sheetButton = step.action == QNDialogStep::Action::Click && QNWizardRun::IsSheetButton(step.control) &&
                             !run.CurrentState()->Has(step.control);
    if (sheetButton) {
      // Dispatch would ignore an unavailable button without a word, so the script error is raised
      // here. Play then goes on with the next step.
      if (!run.IsButtonAvailable(step.control)) {
        script.AddError(QNString::Format("wizard \"%b\": button %d is not available on page %d", title, step.control,
                                         run.Current() + 1));
        continue;
      }
      QNDialogEvent press;
      press.kind = QNDialogEvent::Kind::Click;
      press.control = step.control;
      press.code = kQNNotifyPress;
      run.Dispatch(press);
      continue;
    }
    QNDialogEvent event;
    // The current state is fetched anew for each step because the event before may have changed
    // the page.
    if (qn_viewkit_ui::MakeStepEvent(title, *run.CurrentState(), step, script, event)) run.Dispatch(event);
  }
  if (!run.IsEnded()) script.AddError(QNString::Format("wizard \"%b\" still open after its steps", title));
}

}  // namespace

int QNRunWizard(QNWizardLogic& wizard, int defaultEndCode) {
  // Returns before Open, so in batch mode no page is initialised or activated.
  if (QNBatchMode::IsOn()) return defaultEndCode;
  QNWizardRun run(wizard);
  if (!run.Open()) {
    QNTrace::Printf("UI wizard not opened (a page cannot initialise): %b", wizard.Title());
    return kQNDialogNotOpened;
  }
  QNUIScript* script = qn_viewkit_ui::CurrentScript();
  if (!script) {
    if (QNUIBackend* backend = qn_viewkit_ui::CurrentBackend()) return backend->RunWizard(run, defaultEndCode);
    QNTrace::Printf("UI wizard (ended %d): %b", defaultEndCode, wizard.Title());
    // Even with nobody to press a button the run may have ended, since a page can end it while
    // Open activates it.
    return run.IsEnded() ? run.EndCode() : defaultEndCode;
  }
  // Without a matching expectation no step is played, but the wizard is still recorded below with
  // its resulting code.
  if (const QNUIScript::Expectation* e = script->Take(QNBoxKind::Dialog, wizard.Title().view()))
    PlaySteps(run, *e, *script);
  const int code = run.IsEnded() ? run.EndCode() : defaultEndCode;
  QNUIRecord record;
  record.kind = QNBoxKind::Dialog;
  record.title = wizard.Title();
  record.answer = code;
  script->Record(std::move(record));
  return code;
}
