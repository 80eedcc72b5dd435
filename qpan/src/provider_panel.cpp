// QNQpanDataProvider: one editing of the query in the query panel.
//
// The panel comes from the factory registered in panel.h. A panel that
// cannot be made, or that did not open, fails RunPanel as a cancel does:
// the caller then runs and saves nothing.
#include <optional>
#include <vector>

#include "creation_parameters.h"
#include "qpan/dataprovider.h"
#include "qpan/panel.h"
#include "qpan/texts.h"
#include "stmtforge/sql_generator.h"
#include "utilkit/restext.h"
#include "valuekit/variables.h"
#include "viewkit/ui.h"

namespace param = qpan_parameters;

namespace {

// Bus-client kinds and the panel modes they open.
constexpr int32_t kKindDefaultPanel = 1;
constexpr int32_t kKindFullPermissions = 3;
constexpr int32_t kKindCallbackPanel = 6;

// Result code of a panel that did not open (apart from the run's codes,
// 930-933, so that a caller can tell the two).
constexpr uint16_t kPanelNotOpened = 940;
// Result code of a cancelled panel.
constexpr uint16_t kPanelCancelled = 941;

}  // namespace

int32_t QNQpanDataProvider::GetPanelMode() const {
  if (universe_ != nullptr && ownsUniverse_ == 0) return kQNPanelModeListOfValues;
  switch (GetKind()) {
    case kKindDefaultPanel:
      return kQNPanelModeDefault;
    case kKindFullPermissions:
      return kQNPanelModeAllPermissions;
    case kKindCallbackPanel:
      return kQNPanelModeCallback;
    default:
      return kQNPanelModeNotOpened;
  }
}

QNSuccess QNQpanDataProvider::RunPanel() {
  QNQpanPanelArguments arguments;
  arguments.provider = this;
  arguments.prefix = QNString(kQNPanelPrefix);
  arguments.title = QNString(kQNPanelTitle);
  arguments.mode = GetPanelMode();
  arguments.callback = GetPanelCallback();
  const std::optional<QNDPParameterList>& parameters = GetCreationParameters();
  const QNDPParameterList* list = parameters ? &*parameters : nullptr;
  if (GetMode().view() == kQNQpanModeListOfValues && arguments.mode == kQNPanelModeListOfValues &&
      param::Count(list) > kQNQpanParamObject + 1) {
    arguments.excludedObject = param::NumberAt(list, kQNQpanParamObject);
  }

  for (;;) {
    std::unique_ptr<QNQpanPanelSession> panel = QNMakeQpanPanel(arguments);
    if (!panel) return QNSuccess::Fail(kPanelNotOpened);
    panel->SetKeepSQL(userSQL_);
    panel->SetGenerator(std::move(generator_));

    QNVKVariables* variables = GetVariablesMember();
    std::vector<QNVKPrompt> snapshot;
    if (variables != nullptr) snapshot = variables->Snapshot();
    const int32_t opened = panel->RunModal();
    const int32_t exitCode = panel->GetExitCode();
    if ((opened == 0 || exitCode == kQNPanelExitCancel) && variables != nullptr) variables->Restore(std::move(snapshot));
    if (opened == 0) {
      generator_ = panel->TakeGenerator();
      return QNSuccess::Fail(kPanelNotOpened);
    }

    int32_t retrieve = 1;
    GetRetrieveData(retrieve);
    int32_t refreshed = 0;
    (void)GetRefreshed(refreshed);
    if (IsNewDA() == 0 && retrieve == 0 && refreshed != 0 && exitCode != kQNPanelExitCancel) {
      generator_ = panel->TakeGenerator();
      userSQL_ = panel->GetKeepSQL();
      // Without data the next run empties the results fetched before: only on the user's word.
      if (QNUI::Ask(QNResourceFormat(kQNTextRunWithoutRetrieve).view()) != kQNAnswerYes) continue;
    } else {
      generator_ = panel->TakeGenerator();
      if (exitCode == kQNPanelExitCancel) return QNSuccess::Fail(kPanelCancelled);
      userSQL_ = panel->GetKeepSQL();
    }
    SetBaseFlag(exitCode == kQNPanelExitRun ? 0 : 1);
    if (arguments.mode == kQNPanelModeListOfValues && GetBaseFlag() == 1) SetRetrieveData(0);
    return QNSuccess::Ok();
  }
}
