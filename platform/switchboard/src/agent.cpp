// The agent base's activation and release.
#include "switchboard/agent.h"

#include "bus/codes.h"

void QNAgent::Activate(QNSuccess& status) {
  status = active_ ? QNSuccess::Fail(kQNBusActivationFailed) : QNSuccess::Ok();
}

QNSuccess QNAgent::Release(int32_t /*value*/) {
  active_ = false;
  return QNSuccess::Ok();
}
