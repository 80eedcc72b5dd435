// The refresh history of a run: an entry started when a data access is
// about to run, and ended (rows, duration, partial flag) when it ran.
#pragma once

#include <cstdint>

#include "dataprovider/dataprovider.h"

class QNDataAccess;
class QNDPResourceImpl;

namespace provcore {

// Takes the present date and time once (utilkit's clock), writes the
// entry's date and time texts from them and answers the start in seconds.
[[nodiscard]] int64_t StartHistoryEntry(QNDPHistoryEntry& entry);

// After a successful run: copies the data access's partial flag into the
// resource, writes the rows it fetched and the whole seconds since `start`,
// and puts the entry first in the resource's history.
void EndHistoryEntry(QNDPResourceImpl& resource, QNDPHistoryEntry entry, int64_t start, QNDataAccess& access);

}  // namespace provcore
