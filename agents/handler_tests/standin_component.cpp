// A stand-in for the libraries of a data-provider type and of a data-access
// type: it records what reaches each handler kind and answers success with
// a code of its own, creating nothing.
#include "bus/entrypoints.h"
#include "standin_probe.h"
#include "switchboard/message.h"

namespace {
QNStandInProbe gProbe;

void Record(QNStandInProbe::Calls& calls, const QNMessage& message) {
  ++calls.count;
  calls.message = &message;
  calls.atom = message.GetAtom();
  calls.part = message.GetAddress().part;
  calls.code = message.GetCode();
}

void HandleResource(QNSuccess& result, QNMessage& message) {
  Record(gProbe.resource, message);
  result = QNSuccess::Ok(kQNStandInResourceAnswer);
}

void HandleProvider(QNSuccess& result, QNMessage& message) {
  Record(gProbe.provider, message);
  result = QNSuccess::Ok(kQNStandInProviderAnswer);
}

void HandleAccess(QNSuccess& result, QNMessage& message) {
  Record(gProbe.access, message);
  result = QNSuccess::Ok(kQNStandInAccessAnswer);
}
}  // namespace

extern "C" {
QNStandInProbe* QNStandInComponentProbe() { return &gProbe; }

int32_t QNComponentInit(QNBusClient* /*busObject*/) { return 1; }

QNMessageHandler QNGetComponentHandler(int16_t kind) {
  switch (kind) {
    case kQNHandlerResource:
      return &HandleResource;
    case kQNHandlerDataProvider:
      return &HandleProvider;
    case kQNStandInAccessKind:
      return &HandleAccess;
    default:
      return nullptr;
  }
}

int32_t QNComponentTerm() { return 1; }
}
