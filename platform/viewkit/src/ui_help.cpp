// Help topics through the UI service: batch mode, the script, the window
// backend and the headless default, in that order.
#include "groundlib/trace.h"
#include "ui_internal.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "utilkit/uithread.h"

namespace {
constexpr int32_t kHelpTopicText = 1021;  // "Help topic %d"
}  // namespace

QNString QNUI::HelpTopicText(int context) { return QNResourceFormat(kHelpTopicText, context); }

void QNUI::ShowHelp(int context) {
  if (QNBatchMode::IsOn()) return;
  const QNString text = HelpTopicText(context);
  if (!QNIsUIThread()) {
    QNTrace::Printf("UI help (off the UI thread): %b", text);
  } else if (QNUIScript* script = qn_viewkit_ui::CurrentScript()) {
    script->RecordHelp(context, text);
  } else if (QNUIBackend* backend = qn_viewkit_ui::CurrentBackend()) {
    backend->ShowHelp(context);
  } else {
    QNTrace::Printf("UI help: %b", text);
  }
}
