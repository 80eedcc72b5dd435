// plugprov's component entry ordinals: 2 and 4 have nothing to set up or
// end, 3 answers the one "DP" handler whatever the kind.
#include "bus/entrypoints.h"
#include "plugprov/resource_handler.h"

extern "C" {
int32_t QNComponentInit(QNBusClient* /*busObject*/) { return 1; }

QNMessageHandler QNGetComponentHandler(int16_t /*kind*/) { return &QNHandleDPResourceMessage; }

int32_t QNComponentTerm() { return 1; }
}
