// QNQpanDataProvider: one editing in the query panel.
#include "qpan/dataprovider.h"

// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::RunPanel() { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
int32_t QNQpanDataProvider::GetPanelMode() const { return -1; }
