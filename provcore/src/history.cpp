// The refresh history: entries of a run, newest first, and the newest one's values.
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"

void QNDPResourceImpl::AddHistoryEntry(QNDPHistoryEntry) {
  // PLACEHOLDER: built by the access step
}

QNSuccess QNDataProviderImpl::GetLastRefreshRows(int32_t&) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::GetLastRefreshDate(QNDate&) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::GetLastRefreshTime(QNTime&) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}
