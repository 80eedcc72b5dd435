// The "QPAN" resource handler.
#include "qpan/resource.h"

// PLACEHOLDER: built by the qpan-streams step
void QNHandleQpanResourceMessage(QNSuccess& result, QNMessage&) { result = QNSuccess::Fail(); }
