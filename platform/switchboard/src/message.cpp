// The bus message's re-addressing and sending, and named requests.
#include "switchboard/message.h"

#include "switchboard/switchboard.h"

void QNMessage::Readdress(std::string_view name, uint16_t part) {
  QNAtom atom = QNAtomOf(name);
  SetAddress(atom, part);
  SetAtom(atom);
}

QNSuccess QNMessage::Send() { return QNSwitchboard::Instance().Send(*this); }

QNNamedRequest::QNNamedRequest(QNBusClient* sender, std::string_view name)
    : QNMessage(sender), name_(name) {
  Readdress(name, 0);
}
