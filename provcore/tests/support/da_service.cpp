// The tests' "DA" service: delivery by type key, refusals, records.
#include "da_service.h"

#include <new>

#include "pflink_driver.h"
#include "rdblink/component.h"
#include "sqlaccess/damessage.h"
#include "switchboard/switchboard.h"
#include "vaultlib/vault.h"

namespace {

constexpr char kRdbLinkType[] = "RDBLINK";
constexpr char kPersonalFileType[] = "PFLINK";

// The "PFLINK" answers, shaped as rdblink's: create and load make a data
// access named by the message, delete deletes it, save succeeds.
void HandlePersonalFile(QNSuccess& result, QNDAMessage& message,
                        QNTestDataAccessService::PersonalFileSeen& seen) {
  // Failure is the answer until a case below sets another, so a failed allocation and an unknown
  // message code both leave with it.
  result = QNSuccess::Fail();
  switch (message.GetCode()) {
    case kQNMsgCreate:
    case kQNMsgLoad: {
      const QNSignalArgument argument = message.GetSignalArgument();
      // The nothrow form gives null when memory runs out, and the message is then left without a
      // data access.
      auto* access = new (std::nothrow) QNTestPersonalFileDriver(argument.busContext, argument.storage);
      if (access == nullptr) return;
      (void)access->SetResultName(message.GetDataAccessName(), 0);  // always success
      access->SetSender(message.GetOwningProvider());
      access->SetTypeName(message.GetTypeKey());
      // The message carries the new access out and no pointer is kept here; a later delete message
      // has to bring it back.
      message.SetDataAccess(access);
      result = QNSuccess::Ok();
      return;
    }
    case kQNMsgDelete:
      if (auto* driver = dynamic_cast<QNTestPersonalFileDriver*>(message.GetDataAccess())) {
        seen = {driver->descriptions, driver->path,      driver->fileType,
                driver->secondTypeValue, driver->delimiter, driver->columnHandOvers};
      }
      delete message.GetDataAccess();
      // Cleared so that the message does not keep a pointer to the deleted access.
      message.SetDataAccess(nullptr);
      result = QNSuccess::Ok();
      return;
    case kQNMsgSave:
      // Nothing is written; the answer only tells whether the message carries a data access.
      result = message.GetDataAccess() ? QNSuccess::Ok() : QNSuccess::Fail();
      return;
    default:
      return;
  }
}

}  // namespace

// The registered handler captures this object, so the service must stay in place until its
// destructor unregisters it.
QNTestDataAccessService::QNTestDataAccessService() {
  (void)QNSwitchboard::Instance().RegisterService(
      kQNComponentDataAccess, [this](QNSuccess& result, QNMessage& message) { Handle(result, message); });
}

QNTestDataAccessService::~QNTestDataAccessService() {
  QNSwitchboard::Instance().UnregisterService(kQNComponentDataAccess);
}

// Gives copies in the order of recording, so the result stays valid while further messages arrive.
std::vector<QNTestDataAccessService::Record> QNTestDataAccessService::RecordsOf(int32_t code) const {
  std::vector<Record> out;
  for (const Record& r : records_)
    if (r.code == code) out.push_back(r);
  return out;
}

// Anything but a QNDAMessage fails without leaving a record. A refused or unroutable data-access
// message also fails, but is recorded with delivered still false.
void QNTestDataAccessService::Handle(QNSuccess& result, QNMessage& base) {
  result = QNSuccess::Fail();
  auto* message = dynamic_cast<QNDAMessage*>(&base);
  if (message == nullptr) return;
  // The fields are copied before the delivery, because a handler may change the message, as the
  // delete case does with its data access.
  Record record;
  record.code = message->GetCode();
  record.typeKey = std::string(message->GetTypeKey().view());
  record.dataAccessName = std::string(message->GetDataAccessName().view());
  if (message->GetStorage() != nullptr) record.storage = std::string(message->GetStorage()->Name().view());
  // Code 0 stands for no refusal, so messages whose own code is 0 cannot be refused.
  const bool refused = refusedCode_ != 0 && record.code == refusedCode_;
  if (!refused && record.typeKey == kRdbLinkType) {
    record.delivered = true;
    QNHandleDataAccessMessage(result, *message);
  } else if (!refused && record.typeKey == kPersonalFileType) {
    record.delivered = true;
    HandlePersonalFile(result, *message, lastPersonalFile_);
  }
  records_.push_back(std::move(record));
}
