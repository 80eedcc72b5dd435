// Helpers shared by the data-access members and the runs of a data
// provider: the sub-storage names "DAC"+n, where a listed data access keeps
// its sub-storage, and the preparation every data access gets before use.
#pragma once

#include <cstdint>
#include <memory>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"

class QNDataAccess;
class QNDataProviderImpl;
class QNDPResourceImpl;
class QNStorage;

namespace provcore {

// "DAC" followed by n in decimal, without leading zeros.
[[nodiscard]] QNString SubStorageName(uint32_t n);

// The number a new data access takes: entry i of the list lives in
// "DAC"+(i+1), so a new one goes after the last entry (null entries keep
// their place). Fails beyond the 16-bit counter's range.
[[nodiscard]] bool NextSubStorageNumber(const QNDPResourceImpl& resource, uint16_t& n);

// The "DAC"+n sub-storage of a listed data access: the handle its entry
// keeps, else the one of its position opened in the resource's storage;
// null when the data access is not listed or the storage cannot be opened.
[[nodiscard]] std::shared_ptr<QNStorage> SubStorageOf(QNDPResourceImpl& resource, const QNDataAccess* access);

// Limits (the effective row limit, the maximum duration) and the status
// reporter of the provider, given to a data access before it is used.
void PrepareDataAccess(QNDataProviderImpl& provider, QNDataAccess& access);

}  // namespace provcore
