// Modeless windows of the UI service: the registry of their states, what
// shows them, and scripted presses between pumps.
#include <map>
#include <memory>
#include <vector>

#include "groundlib/trace.h"
#include "ui_internal.h"
#include "utilkit/batchmode.h"

using qn_viewkit_ui::CurrentBackend;
using qn_viewkit_ui::CurrentScript;

namespace {

// A modeless window: its logic (not owned), its state, and the backend that
// shows it (null when none does).
struct ModelessEntry {
  QNDialogLogic* logic = nullptr;
  QNDialogState state;
  QNUIBackend* shownBy = nullptr;
  bool open = true;
};
// Used on the UI thread only; entries are shared so that a logic may close
// its own window from inside an event.
std::map<QNModelessId, std::shared_ptr<ModelessEntry>> g_modeless;
QNModelessId g_nextModeless = 1;

std::shared_ptr<ModelessEntry> FindModeless(QNModelessId id) {
  auto it = g_modeless.find(id);
  return it == g_modeless.end() ? nullptr : it->second;
}

// Takes an ended window off the screen; its state stays until Close.
void EndModeless(QNModelessId id, ModelessEntry& entry) {
  entry.open = false;
  if (QNUIBackend* backend = entry.shownBy) {
    entry.shownBy = nullptr;
    backend->CloseModeless(id);
  }
}

}  // namespace

void qn_viewkit_ui::RunDuePump(QNUIScript& script) {
  QNUIScript::PumpAction* action = script.NextPump();
  if (!action) return;
  for (QNModelessId id : QNUI::OpenModelessWindows()) {
    std::shared_ptr<ModelessEntry> entry = FindModeless(id);
    const QNString title = entry->logic->Title();
    if (title.view().find(action->titleContains.view()) == std::string_view::npos) continue;
    if (action->skipPumps > 0) {
      --action->skipPumps;
      return;
    }
    const std::vector<QNDialogStep> steps = action->steps;
    script.Pumped();
    for (const QNDialogStep& step : steps) {
      if (!entry->open) {
        script.AddError(QNString::Format("modeless window \"%b\" closed before its last step", title));
        break;
      }
      QNDialogEvent event;
      if (qn_viewkit_ui::MakeStepEvent(title, entry->state, step, script, event)) QNUI::DispatchModeless(id, event);
    }
    return;
  }
}

void qn_viewkit_ui::TakeModelessFrom(QNUIBackend& backend) {
  // Collected first: a backend closing a window may call back into the UI
  // service, which may close others.
  std::vector<std::shared_ptr<ModelessEntry>> shown;
  std::vector<QNModelessId> ids;
  for (const auto& [id, entry] : g_modeless) {
    if (entry->shownBy != &backend) continue;
    shown.push_back(entry);
    ids.push_back(id);
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i]->shownBy != &backend) continue;
    shown[i]->shownBy = nullptr;
    backend.CloseModeless(ids[i]);
  }
}

QNModelessId QNUI::OpenModeless(QNDialogLogic& dialog) {
  auto entry = std::make_shared<ModelessEntry>();
  entry->logic = &dialog;
  if (!PrepareDialog(dialog, entry->state)) {
    QNTrace::Printf("UI modeless window not opened (a control is missing): %b", dialog.Title());
    return kQNNoModeless;
  }
  const QNModelessId id = g_nextModeless++;
  g_modeless[id] = entry;
  if (entry->state.IsEnded()) entry->open = false;
  if (QNBatchMode::IsOn() || !entry->open) return id;
  if (QNUIScript* script = CurrentScript()) {
    QNUIRecord record;
    record.kind = QNBoxKind::Modeless;
    record.title = dialog.Title();
    script->Record(std::move(record));
  } else if (QNUIBackend* backend = CurrentBackend()) {
    entry->shownBy = backend;
    backend->OpenModeless(id, dialog, entry->state);
  } else {
    QNTrace::Printf("UI modeless window: %b", dialog.Title());
  }
  return id;
}

QNDialogState* QNUI::ModelessState(QNModelessId id) {
  std::shared_ptr<ModelessEntry> entry = FindModeless(id);
  return entry ? &entry->state : nullptr;
}

bool QNUI::IsModelessOpen(QNModelessId id) {
  std::shared_ptr<ModelessEntry> entry = FindModeless(id);
  return entry && entry->open;
}

void QNUI::Refresh(QNModelessId id) {
  std::shared_ptr<ModelessEntry> entry = FindModeless(id);
  if (!entry || !entry->open) return;
  if (entry->state.IsEnded()) EndModeless(id, *entry);
  else if (entry->shownBy) entry->shownBy->RefreshModeless(id);
}

void QNUI::Close(QNModelessId id) {
  std::shared_ptr<ModelessEntry> entry = FindModeless(id);
  if (!entry) return;
  EndModeless(id, *entry);
  g_modeless.erase(id);
}

std::vector<QNModelessId> QNUI::OpenModelessWindows() {
  std::vector<QNModelessId> ids;
  for (const auto& [id, entry] : g_modeless)
    if (entry->open) ids.push_back(id);
  return ids;
}

void QNUI::DispatchModeless(QNModelessId id, const QNDialogEvent& event) {
  std::shared_ptr<ModelessEntry> entry = FindModeless(id);  // kept alive if the logic closes it
  if (!entry || !entry->open) return;
  QNDispatchDialogEvent(*entry->logic, entry->state, event);
  if (entry->state.IsEnded() && entry->open) EndModeless(id, *entry);
}

