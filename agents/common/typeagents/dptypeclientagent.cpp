// The client agent: its key, path and label from the library's table, and
// the one command item it keeps while active.
#include "typeagents/dptypeclientagent.h"

#include "typeagents/dptypekeys.h"

QNDPTypeClientAgent::QNDPTypeClientAgent(QNBusClient* owner) : QNAgent(kClient, owner) {
  SetKey(QNAtomOf(kQNDPTypeKeys.componentKey));
  SetPath(kQNDPTypeKeys.clientPath);
  SetLabel(kQNDPTypeKeys.wizardLabel);
}

void QNDPTypeClientAgent::Activate(QNSuccess& status) {
  auto item = std::make_unique<QNDPWizardItem>();
  item->SetFlag(kQNDPTypeKeys.itemFlag);
  item->SetLabel(kQNDPTypeKeys.wizardLabel);
  item_ = std::move(item);
  status = QNSuccess::Ok();
}

QNSuccess QNDPTypeClientAgent::Release(int32_t value) {
  item_.reset();
  return QNAgent::Release(value);
}
