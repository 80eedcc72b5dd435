// The tests' data-access component library (access_probe.h): the
// "PFLINK" type and the recorders in front of "DA" and "DP".
#include <new>
#include <string_view>

#include "access_probe.h"
#include "bus/codes.h"
#include "bus/entrypoints.h"
#include "pflink_driver.h"
#include "sqlaccess/damessage.h"
#include "switchboard/message.h"
#include "vaultlib/vault.h"

namespace {

QNTestAccessProbe gProbe;

// The "PFLINK" answers, shaped as rdblink's: create and load make a data
// access named by the message, delete deletes it, save succeeds.
void HandlePersonalFile(QNSuccess& result, QNMessage& base) {
  result = QNSuccess::Fail();
  auto* message = dynamic_cast<QNDAMessage*>(&base);
  if (message == nullptr || message->GetCode() == gProbe.refusedPersonalFileCode) return;
  switch (message->GetCode()) {
    case kQNMsgCreate:
    case kQNMsgLoad: {
      const QNSignalArgument argument = message->GetSignalArgument();
      auto* access = new (std::nothrow) QNTestPersonalFileDriver(argument.busContext, argument.storage);
      if (access == nullptr) return;
      (void)access->SetResultName(message->GetDataAccessName(), 0);  // always success
      access->SetSender(message->GetOwningProvider());
      access->SetTypeName(message->GetTypeKey());
      message->SetDataAccess(access);
      result = QNSuccess::Ok();
      return;
    }
    case kQNMsgDelete:
      if (auto* driver = dynamic_cast<QNTestPersonalFileDriver*>(message->GetDataAccess())) {
        gProbe.lastDeletedPersonalFile = driver->seen;
      }
      delete message->GetDataAccess();
      message->SetDataAccess(nullptr);
      result = QNSuccess::Ok();
      return;
    case kQNMsgSave:
      result = message->GetDataAccess() ? QNSuccess::Ok() : QNSuccess::Fail();
      return;
    default:
      return;
  }
}

// Sends the message on to the component registered under `key`; where the
// handler there left the address alone, the message gets its own back.
QNSuccess PassOn(QNMessage& message, std::string_view key) {
  const QNAtom atom = message.GetAtom();
  const QNAddress address = message.GetAddress();
  message.Readdress(key, 0);
  const QNAtom routed = message.GetAtom();
  const QNSuccess result = message.Send();
  if (message.GetAtom() == routed) {
    message.SetAtom(atom);
    message.SetAddress(address.atom, address.part);
  }
  return result;
}

void RecordAccess(QNSuccess& result, QNMessage& base) {
  QNTestAccessProbe::Record record;
  record.code = base.GetCode();
  if (auto* message = dynamic_cast<QNDAMessage*>(&base)) {
    record.typeKey = std::string(message->GetTypeKey().view());
    record.dataAccessName = std::string(message->GetDataAccessName().view());
    if (message->GetStorage() != nullptr) record.storage = std::string(message->GetStorage()->Name().view());
  }
  result = PassOn(base, kQNTestRoutedAccessKey);
  record.succeeded = result.IsSuccess();
  gProbe.accessRecords.push_back(std::move(record));
}

void RecordResource(QNSuccess& result, QNMessage& message) {
  gProbe.resourceCodes.push_back(message.GetCode());
  result = PassOn(message, kQNTestRoutedResourceKey);
}

}  // namespace

void QNTestCountPersonalFile(int change) { gProbe.livePersonalFiles += change; }

extern "C" {
QNTestAccessProbe* QNTestAccessComponentProbe() { return &gProbe; }

int32_t QNComponentInit(QNBusClient* /*busObject*/) { return 1; }

QNMessageHandler QNGetComponentHandler(int16_t kind) {
  switch (kind) {
    case kQNTestPersonalFileKind:
      return &HandlePersonalFile;
    case kQNTestAccessRecorderKind:
      return &RecordAccess;
    case kQNTestResourceRecorderKind:
      return &RecordResource;
    default:
      return nullptr;
  }
}

int32_t QNComponentTerm() { return 1; }
}
