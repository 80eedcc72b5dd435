// plugaccess's component entry ordinals: 2 answers whether the data-access
// kernel loaded, 3 the one router whatever the kind, 4 has nothing to end.
#include "bus/entrypoints.h"
#include "plugaccess/access_router.h"

extern "C" {
int32_t QNComponentInit(QNBusClient* /*busObject*/) { return QNGetDAModuleId() != nullptr ? 1 : 0; }

QNMessageHandler QNGetComponentHandler(int16_t /*kind*/) { return &QNRouteDataAccessMessage; }

int32_t QNComponentTerm() { return 1; }
}
