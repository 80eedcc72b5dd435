// qpan's component entry ordinals and the "DOZUV" control-message handler.
#include <new>

#include "bus/codes.h"
#include "bus/entrypoints.h"
#include "provsignal/controlmessage.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "qpan/value_choice.h"

extern "C" {

int32_t QNComponentInit(QNBusClient* /*busObject*/) {
  // Loaded into a host, the SQL generator asks the user which contexts a
  // query takes, unless the host chose its own way.
  if (!QNGetQpanContextChooser()) (void)QNRegisterValueSelectContextChooser();
  return 1;
}

QNMessageHandler QNGetComponentHandler(int16_t kind) {
  switch (kind) {
    case kQNHandlerResource:
      return &QNHandleQpanResourceMessage;
    case kQNHandlerDataProvider:
      return &QNHandleQpanDataProviderMessage;
    default:
      return nullptr;
  }
}

int32_t QNComponentTerm() { return 1; }

}  // extern "C"

void QNHandleQpanDataProviderMessage(QNSuccess& result, QNMessage& message) {
  result = QNSuccess::Fail();
  auto* control = dynamic_cast<QNDPControlMessage*>(&message);
  if (control == nullptr) return;
  switch (control->GetCode()) {
    case kQNMsgCreate:
    case kQNMsgLoad: {
      // Code 5 loads nothing here: the provider's creation phases do.
      auto* provider = new (std::nothrow) QNQpanDataProvider(control->GetSender());
      if (provider == nullptr) return;
      // The sender's kind decides the panel's mode (GetPanelMode): a provider
      // of kind 0 would never open the panel.
      if (const QNBusClient* sender = control->GetSender()) provider->SetKind(sender->GetKind());
      control->SetDataProvider(provider);  // the sender's from now on
      result = QNSuccess::Ok();
      return;
    }
    case kQNMsgDelete: {
      QNDataProvider* carried = control->GetDataProvider();
      if (carried != nullptr) {
        // Only a provider of this type is deleted here; another belongs to its own library.
        auto* provider = dynamic_cast<QNQpanDataProvider*>(carried);
        if (provider == nullptr) return;
        delete provider;
      }
      control->SetDataProvider(nullptr);
      result = QNSuccess::Ok();
      return;
    }
    default:
      return;
  }
}
