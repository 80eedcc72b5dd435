// The universe operations qpan exports.
#include "qpan/dataprovider.h"

extern "C" {
// PLACEHOLDER: built by the qpan-provider step
QNUniverse* QNOpenUniverse(QNBusClient*, const char*) { return nullptr; }
// PLACEHOLDER: built by the qpan-provider step
int32_t QNReleaseUniverse(QNBusClient*, QNUniverse*) { return 0; }
// PLACEHOLDER: built by the qpan-provider step
int32_t QNResetUniverseValue(QNUniverse*) { return 0; }
// PLACEHOLDER: built by the qpan-provider step
int32_t QNCloseUniverseContainer(QNUniverse*, QNStorage*) { return 1; }
}

// PLACEHOLDER: built by the qpan-provider step
bool QNIsPlainUniverseName(std::string_view) { return false; }
