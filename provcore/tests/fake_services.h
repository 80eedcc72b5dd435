// In-process stand-ins for the bus components the resource talks to, for
// the tests of the resource and the base provider: a "DA" service that
// loads and deletes recording data accesses, and a "DP" service that saves
// and deletes resources. Each registers itself for its lifetime.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dataprovider/dpmessage.h"
#include "fetchcore/dataaccessbase.h"
#include "provcore/resource_impl.h"
#include "sqlaccess/damessage.h"
#include "switchboard/switchboard.h"
#include "vaultlib/vault.h"

// A data access that keeps an SQL text and a connect string, counts the
// live instances, and can be told to refuse its result names.
class QNTestDataAccess : public QNDataAccessBase {
 public:
  QNTestDataAccess(void* context, void* storage) : QNDataAccessBase(context, storage) { ++live; }
  ~QNTestDataAccess() override { --live; }
  void GetSQL(QNString& out) override { out = sql; }
  void GetConnectString(QNString& out) override { out = connectString; }
  QNSuccess GetResultName(QNString& name, uint32_t index) override {
    if (refuseResultNames) return QNSuccess::Fail(kRefusedCode);
    return QNDataAccessBase::GetResultName(name, index);
  }

  static constexpr uint16_t kRefusedCode = 0x7701;
  static inline int live = 0;
  QNString sql;
  QNString connectString;
  bool refuseResultNames = false;
};

// "DA": load (5) makes a QNTestDataAccess named by the message, unless the
// sub-storage holds a stream "REFUSE"; delete (2) deletes the message's
// data access. Every load is recorded with the sub-storage's name.
class QNTestDAService {
 public:
  struct Load {
    std::string subStorage;
    std::string typeKey;
    std::string name;
  };

  QNTestDAService() {
    (void)QNSwitchboard::Instance().RegisterService(
        kQNComponentDataAccess, [this](QNSuccess& result, QNMessage& message) { Handle(result, message); });
  }
  ~QNTestDAService() { QNSwitchboard::Instance().UnregisterService(kQNComponentDataAccess); }
  QNTestDAService(const QNTestDAService&) = delete;
  QNTestDAService& operator=(const QNTestDAService&) = delete;

  std::vector<Load> loads;
  int deletes = 0;
  QNString connectStringOfNext;

 private:
  void Handle(QNSuccess& result, QNMessage& message) {
    auto* da = dynamic_cast<QNDAMessage*>(&message);
    result = QNSuccess::Fail();
    if (da == nullptr) return;
    if (da->GetCode() == kQNMsgLoad) {
      QNStorage* storage = da->GetStorage();
      if (storage == nullptr) return;
      loads.push_back({std::string(storage->Name().view()), std::string(da->GetTypeKey().view()),
                       std::string(da->GetDataAccessName().view())});
      std::shared_ptr<QNStream> refuse;
      if (storage->OpenStream("REFUSE", refuse).IsSuccess()) return;
      auto* access = new QNTestDataAccess(da->GetOwningProvider(), storage);
      access->SetTypeName(da->GetTypeKey());
      access->SetResultCount(1);
      (void)access->SetResultName(da->GetDataAccessName(), 0);
      access->sql = QNString("SELECT * FROM ") + da->GetDataAccessName();
      access->connectString = connectStringOfNext;
      da->SetDataAccess(access);
      result = QNSuccess::Ok();
    } else if (da->GetCode() == kQNMsgDelete) {
      delete da->GetDataAccess();
      da->SetDataAccess(nullptr);
      ++deletes;
      result = QNSuccess::Ok();
    }
  }
};

// "DP": save (11) saves the message's resource into the message's storage;
// delete (2) deletes it unless the service is told to refuse.
class QNTestDPService {
 public:
  QNTestDPService() {
    (void)QNSwitchboard::Instance().RegisterService(
        kQNComponentDataProviderResource,
        [this](QNSuccess& result, QNMessage& message) { Handle(result, message); });
  }
  ~QNTestDPService() { QNSwitchboard::Instance().UnregisterService(kQNComponentDataProviderResource); }
  QNTestDPService(const QNTestDPService&) = delete;
  QNTestDPService& operator=(const QNTestDPService&) = delete;

  std::vector<int32_t> codes;
  bool refuseDelete = false;

 private:
  void Handle(QNSuccess& result, QNMessage& message) {
    auto* dp = dynamic_cast<QNComponentMessage*>(&message);
    result = QNSuccess::Fail();
    if (dp == nullptr) return;
    codes.push_back(dp->GetCode());
    auto* resource = dynamic_cast<QNDPResourceImpl*>(dp->GetObject());
    if (resource == nullptr) return;
    if (dp->GetCode() == kQNMsgSave) {
      result = resource->Save(dp->GetStorage());
    } else if (dp->GetCode() == kQNMsgDelete && !refuseDelete) {
      delete resource;
      dp->SetObject(nullptr);
      result = QNSuccess::Ok();
    }
  }
};
