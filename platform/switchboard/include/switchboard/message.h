// QNMessage and QNNamedRequest: the messages of the bus.
//
// A message carries its sender, an owner value handed over at construction,
// the atom the bus routes it by, an address (atom and part) that handlers
// set when they re-address it, a request code and an object field (the
// created or loaded object of an answer, or the object a delete, save or
// release is about). Delivery is synchronous and in place: the handler gets
// this very object, may write its answer into it, re-address it and send it
// on; the sender reads the answer from it after Send returns.
// Codes are listed in "bus/codes.h". Error channel: Send answers a QNSuccess;
// failures of the bus itself carry a QNBusCode.
#pragma once

#include <cstdint>
#include <string_view>

#include "bus/codes.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "switchboard/atom.h"

class QNBusClient;

class QNMessage : public QNObject {
 public:
  // owner: a value the creator hands to every message of its kind (for
  // example the process-wide default owner of control messages); it is kept
  // for the receivers, the bus does not route by it.
  explicit QNMessage(QNBusClient* sender = nullptr, QNBusClient* owner = nullptr)
      : sender_(sender), owner_(owner) {}
  QNMessage(const QNMessage&) = delete;
  QNMessage& operator=(const QNMessage&) = delete;
  ~QNMessage() override = default;

  [[nodiscard]] QNBusClient* GetSender() const { return sender_; }
  void SetSender(QNBusClient* sender) { sender_ = sender; }
  [[nodiscard]] QNBusClient* GetOwner() const { return owner_; }
  void SetOwner(QNBusClient* owner) { owner_ = owner; }

  // The atom the bus delivers the message to.
  [[nodiscard]] QNAtom GetAtom() const { return atom_; }
  void SetAtom(QNAtom atom) { atom_ = atom; }
  // The address a handler gives the message when it re-addresses it.
  [[nodiscard]] const QNAddress& GetAddress() const { return address_; }
  void SetAddress(QNAtom atom, uint16_t part) { address_ = {atom, part}; }
  // Sets address part and atom to the atom of a name, in one step.
  void Readdress(std::string_view name, uint16_t part);

  [[nodiscard]] int32_t GetCode() const { return code_; }
  void SetCode(int32_t code) { code_ = code; }
  [[nodiscard]] bool IsNotice() const {
    return code_ == kQNMsgOpenNotice || code_ == kQNMsgCloseNotice;
  }

  // The object field; not owned by the message.
  [[nodiscard]] QNObject* GetObject() const { return object_; }
  void SetObject(QNObject* object) { object_ = object; }
  [[nodiscard]] QNObject* GetResult() const { return object_; }
  void SetResult(QNObject* object) { object_ = object; }

  // Sends through the process's bus (QNSwitchboard::Send).
  QNSuccess Send();

 private:
  QNBusClient* sender_ = nullptr;
  QNBusClient* owner_ = nullptr;
  QNAtom atom_ = kQNNoAtom;
  QNAddress address_;
  int32_t code_ = 0;
  QNObject* object_ = nullptr;
};

// A plain request to a named service ("UNIVERS", "SQN", "LOV", "SCRIPTER",
// "DAC", ...): addressed to the atom of its name, part 0.
class QNNamedRequest : public QNMessage {
 public:
  QNNamedRequest(QNBusClient* sender, std::string_view name);
  [[nodiscard]] const QNString& GetName() const { return name_; }

  void SetGet() { SetCode(kQNRequestGet); }
  void SetRelease(QNObject* object) { SetObject(object); SetCode(kQNRequestRelease); }
  void SetIsPresent() { SetCode(kQNRequestIsPresent); }

 private:
  QNString name_;
};
