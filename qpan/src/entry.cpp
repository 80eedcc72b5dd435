// qpan's component entry ordinals and the "DOZUV" control-message handler.
#include "bus/entrypoints.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"

extern "C" {
// PLACEHOLDER: built by the qpan-provider step
int32_t QNComponentInit(QNBusClient*) { return 1; }
// PLACEHOLDER: built by the qpan-provider step
QNMessageHandler QNGetComponentHandler(int16_t) { return nullptr; }
// PLACEHOLDER: built by the qpan-provider step
int32_t QNComponentTerm() { return 1; }
}

// PLACEHOLDER: built by the qpan-provider step
void QNHandleQpanDataProviderMessage(QNSuccess& result, QNMessage&) { result = QNSuccess::Fail(); }
