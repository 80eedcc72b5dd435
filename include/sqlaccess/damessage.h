// QNDAMessage: the "DA" component message through which a data provider has
// its data accesses created, loaded, saved and deleted. The bus routes it
// by its type key ("RDBLINK", "PFLINK") to the library of that type.
//
// Beside the component message's code and storage (create 1 and load 5 with
// the "DAC"+n sub-storage, save 11 with the target storage, delete 2 with
// none) it carries:
//   | member           | meaning                                            |
//   |------------------|----------------------------------------------------|
//   | type key         | the data-access type; "DA" until the sender sets it |
//   | data-access name | the name under which the data access names results |
//   | answered object  | the base's object field: the data access created or |
//   |                  | loaded by the receiver, or the one to save/delete  |
//   | owning provider  | the sending data provider                          |
// Header-only.
#pragma once

#include "bus/codes.h"
#include "dataaccess/dataaccess.h"
#include "groundlib/qnstring.h"
#include "signalkit/componentmessage.h"

class QNDAMessage : public QNComponentMessage {
 public:
  explicit QNDAMessage(QNBusClient* provider)
      : QNComponentMessage(provider, kQNComponentDataAccess), owningProvider_(provider) {}
  ~QNDAMessage() override = default;

  [[nodiscard]] const QNString& GetTypeKey() const { return typeKey_; }
  void SetTypeKey(std::string_view key) { typeKey_ = QNString(key); }
  [[nodiscard]] const QNString& GetDataAccessName() const { return dataAccessName_; }
  void SetDataAccessName(std::string_view name) { dataAccessName_ = QNString(name); }
  [[nodiscard]] QNBusClient* GetOwningProvider() const { return owningProvider_; }
  void SetOwningProvider(QNBusClient* provider) { owningProvider_ = provider; }

  // The answered data access (the object field), null when it holds none or another object.
  [[nodiscard]] QNDataAccess* GetDataAccess() const { return dynamic_cast<QNDataAccess*>(GetObject()); }
  void SetDataAccess(QNDataAccess* access) { SetObject(access); }

 private:
  QNString typeKey_ = QNString(kQNComponentDataAccess);
  QNString dataAccessName_;
  QNBusClient* owningProvider_ = nullptr;
};
