// QNComponentMessage: the message that creates, loads, saves and deletes the
// objects of a bus component ("DP", "DA", "DM", "LDB", ...), and the
// signalkit argument that resources are built from.
//
// A component message adds to the bus message a name (the component or type
// it is about, "DP" or "QPAN"), a value given at construction, a container
// storage (the storage to create in, load from or save into) and an integer
// argument (for example the document id of a "DM" request). Its storage
// accessor answers the storage when one is set, else the storage registered
// for the argument with QNSignalDocuments, so that a receiver can take a
// document's container from its id.
//
// Codes (bus/codes.h): SetCreate 1, SetDelete 2, SetLoad 5, SetSave 11, and
// the open and close notices 20 and 21, which the bus answers itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "bus/codes.h"
#include "groundlib/qnstring.h"
#include "switchboard/message.h"

class QNStorage;  // vaultlib's storage
class QNBusClient;

// What a resource is built from: the bus context (the client the message was
// sent for) and the container storage of the message.
struct QNSignalArgument {
  QNBusClient* busContext = nullptr;
  QNStorage* storage = nullptr;
};

class QNComponentMessage : public QNMessage {
 public:
  // Addressed to the atom of the name, part 0.
  QNComponentMessage(QNBusClient* sender, std::string_view name, int32_t value = 0,
                     QNBusClient* owner = nullptr);
  ~QNComponentMessage() override = default;

  [[nodiscard]] const QNString& GetName() const { return name_; }
  void SetName(std::string_view name) { name_ = QNString(name); }
  [[nodiscard]] int32_t GetValue() const { return value_; }

  [[nodiscard]] QNStorage* GetStorage() const { return storage_; }
  void SetStorage(QNStorage* storage) { storage_ = storage; }
  [[nodiscard]] int32_t GetArgument() const { return argument_; }
  void SetArgument(int32_t argument) { argument_ = argument; }
  // The storage set on the message, else the document storage registered for
  // the argument, else null.
  [[nodiscard]] QNStorage* GetArgumentStorage() const;
  [[nodiscard]] QNSignalArgument GetSignalArgument() const;

  void SetCreate(QNStorage* storage) { SetCode(kQNMsgCreate); storage_ = storage; }
  void SetLoad(QNStorage* storage) { SetCode(kQNMsgLoad); storage_ = storage; }
  void SetSave(QNStorage* storage, QNObject* object) {
    SetCode(kQNMsgSave); storage_ = storage; SetObject(object);
  }
  void SetDelete(QNObject* object) { SetCode(kQNMsgDelete); SetObject(object); }
  void SetOpenNotice(QNObject* object) { SetCode(kQNMsgOpenNotice); SetObject(object); }
  void SetCloseNotice(QNObject* object) { SetCode(kQNMsgCloseNotice); SetObject(object); }

 private:
  QNString name_;
  int32_t value_ = 0;
  int32_t argument_ = 0;
  QNStorage* storage_ = nullptr;
};

// signalkit's resource message: the base of the document components' messages.
using QNResourceMessage = QNComponentMessage;

// The container storages of the open documents, by document id, so that a
// message carrying a document id yields the document's storage. The host
// registers a document when it opens it and unregisters it when it closes it.
class QNSignalDocuments {
 public:
  // Replaces an earlier registration of the id; a null storage unregisters.
  static void Register(int32_t documentId, QNStorage* storage);
  static void Unregister(int32_t documentId);
  [[nodiscard]] static QNStorage* Find(int32_t documentId);
};
