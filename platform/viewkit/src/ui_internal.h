// What the parts of the UI service share: the installed script and
// backend, scripted steps, and the modeless windows' registry.
#pragma once

#include "viewkit/ui.h"
#include "viewkit/ui_backend.h"

namespace qn_viewkit_ui {

[[nodiscard]] QNUIScript* CurrentScript();
[[nodiscard]] QNUIBackend* CurrentBackend();
[[nodiscard]] const char* KindName(QNBoxKind kind);
// The step's name as scripts write it ("pane_click"...).
[[nodiscard]] const char* StepName(QNDialogStep::Action action);

// Builds the event of a scripted step (changing the state as the user's
// action would); false (with an error) when the user could not do it.
bool MakeStepEvent(const QNString& title, QNDialogState& state, const QNDialogStep& step, QNUIScript& script,
                   QNDialogEvent& event);
// Plays a scripted in-place edit; the result is cancelled unless the steps
// commit.
QNInPlaceEditResult PlayEdit(const QNUIScript::Expectation& e, const QNInPlaceEditRequest& request,
                             QNInPlaceEditLogic& logic, QNUIScript& script);
// Runs the script's first pending pump action when its window is open.
void RunDuePump(QNUIScript& script);
// Takes the modeless windows the backend shows off the screen (it is being
// replaced); their states stay open.
void TakeModelessFrom(QNUIBackend& backend);

}  // namespace qn_viewkit_ui
