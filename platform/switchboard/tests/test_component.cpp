// A component library for the bus tests: ordinals 2, 3 and 4, a kind-1
// handler that creates an object and passes the same message on to "SBINNER"
// (address part 1), and a kind-2 handler that answers it.
#include "bus/entrypoints.h"
#include "switchboard/message.h"
#include "test_probe.h"

namespace {
QNTestProbe gProbe;

class TestResult : public QNObject {};

void HandleOuter(QNSuccess& result, QNMessage& message) {
  ++gProbe.outerCalls;
  gProbe.outerMessage = &message;
  switch (message.GetCode()) {
    case kQNMsgCreate:
      message.SetResult(new TestResult());
      message.Readdress("SBINNER", 1);
      result = message.Send();
      return;
    case kQNMsgDelete:
      delete message.GetResult();
      message.SetResult(nullptr);
      result = QNSuccess::Ok();
      return;
    case kQNMsgSave:
      result = message.GetResult() != nullptr ? QNSuccess::Ok() : QNSuccess::Fail();
      return;
    default:
      result = QNSuccess::Fail();
  }
}

void HandleInner(QNSuccess& result, QNMessage& message) {
  ++gProbe.innerCalls;
  gProbe.innerMessage = &message;
  result = message.GetResult() != nullptr ? QNSuccess::Ok(7) : QNSuccess::Fail(7);
}
}  // namespace

extern "C" {
QNTestProbe* QNTestComponentProbe() { return &gProbe; }

int32_t QNComponentInit(QNBusClient* /*busObject*/) {
  ++gProbe.initCalls;
  return gProbe.initAnswer;
}

QNMessageHandler QNGetComponentHandler(int16_t kind) {
  if (kind == kQNHandlerResource) return &HandleOuter;
  if (kind == kQNHandlerDataProvider) return &HandleInner;
  return nullptr;
}

int32_t QNComponentTerm() {
  ++gProbe.termCalls;
  return 1;
}
}
