// The component entry points and the "DA" message handler of rdblink.
#include "rdblink/component.h"

#include <new>

#include "bus/entrypoints.h"
#include "rdblink/sqldataaccessimpl.h"
#include "sqlaccess/damessage.h"

namespace {

// Shared by create and load. The caller owns the returned object until it hands it to the message;
// null means the allocation failed.
QNSQLDataAccessImpl* Create(QNDAMessage& message) {
  const QNSignalArgument argument = message.GetSignalArgument();
  auto* access = new (std::nothrow) QNSQLDataAccessImpl(argument.busContext, argument.storage);
  if (!access) return nullptr;
  (void)access->SetResultName(message.GetDataAccessName(), 0);  // always success
  // SendMiddlewareRequest sends through this sender, so it has to be set before the first Connect.
  access->SetSender(message.GetOwningProvider());
  access->SetTypeName(message.GetTypeKey());
  return access;
}

}  // namespace

extern "C" void QNHandleDataAccessMessage(QNSuccess& result, QNMessage& base) {
  // Failure is the preset answer: a message of another class, a failed allocation, a save without
  // an object and an unknown code all return with it.
  result = QNSuccess::Fail();
  auto* message = dynamic_cast<QNDAMessage*>(&base);
  if (!message) return;
  switch (message->GetCode()) {
    case kQNMsgCreate: {
      QNSQLDataAccessImpl* access = Create(*message);
      if (!access) return;
      message->SetDataAccess(access);
      result = QNSuccess::Ok();
      return;
    }
    case kQNMsgLoad: {
      QNSQLDataAccessImpl* access = Create(*message);
      if (!access) return;
      result = access->Load(message->GetArgumentStorage());
      if (result.IsFailure()) {
        // The message has not been given the object yet, so a failed load must free it here; the
        // answer keeps Load's own code.
        delete access;
        return;
      }
      message->SetDataAccess(access);
      return;
    }
    case kQNMsgDelete:
      delete message->GetDataAccess();
      // Cleared so that the message keeps no dangling pointer; a delete without an object also
      // succeeds.
      message->SetDataAccess(nullptr);
      result = QNSuccess::Ok();
      return;
    case kQNMsgSave: {
      QNDataAccess* access = message->GetDataAccess();
      if (!access) return;
      // The provider named in this message replaces the sender set earlier, before Save runs.
      access->SetSender(message->GetOwningProvider());
      result = access->Save(message->GetArgumentStorage());
      return;
    }
    default:
      return;
  }
}

extern "C" {

int32_t QNComponentInit(QNBusClient*) { return 1; }

QNMessageHandler QNGetComponentHandler(int16_t) { return &QNHandleDataAccessMessage; }

int32_t QNComponentTerm() { return 1; }

}  // extern "C"
