// QNQpanDataProvider: the resource request and Open.
#include "qpan/dataprovider.h"

// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::RequestResource(QNStorage*, int32_t) { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::Open(QNStorage*, int32_t, const QNDPParameterList*) { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::OpenUniverse(int32_t, const QNDPParameterList*) { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
void QNQpanDataProvider::CopyUniverseParameters() {}
// PLACEHOLDER: built by the qpan-provider step
void QNQpanDataProvider::TakeModeInputs(const QNDPParameterList*) {}
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::MakeNewQuery(const QNDPParameterList*) { return QNSuccess::Fail(); }
