// QNDPControlMessage: construction on the "DPC" atom, the three requests and
// the process-wide default owner.
#include "provsignal/controlmessage.h"

#include <atomic>

#include "bus/codes.h"
#include "switchboard/atom.h"

namespace {
std::atomic<QNBusClient*> gDefaultOwner{nullptr};
}  // namespace

QNDPControlMessage::QNDPControlMessage(QNBusClient* sender)
    : QNMessage(sender, GetDefaultOwner()) {
  if (GetAtom() == kQNNoAtom) SetAtom(QNAtomOf(kQNDPControlName));
}

void QNDPControlMessage::SetCreate(int32_t argument) {
  SetCode(kQNMsgCreate);
  if (argument != 0) argument_ = argument;
}

void QNDPControlMessage::SetLoad(QNStorage* storage) {
  SetCode(kQNMsgLoad);
  storage_ = storage;
}

void QNDPControlMessage::SetDelete(QNDataProvider* dataProvider) {
  // Keeping an earlier data provider here would have the handler delete an
  // object the caller did not name.
  dataProvider_ = dataProvider;
  SetCode(kQNMsgDelete);
}

QNDPControlMessage& QNDPControlMessage::SetDataProvider(QNDataProvider* dataProvider) {
  dataProvider_ = dataProvider;
  return *this;
}

int32_t QNDPControlMessage::IsForController() const {
  return target_ == kQNDPControlName ? 1 : 0;
}

void QNDPControlMessage::SetDefaultOwner(QNBusClient* owner) { gDefaultOwner.store(owner); }

QNBusClient* QNDPControlMessage::GetDefaultOwner() { return gDefaultOwner.load(); }
