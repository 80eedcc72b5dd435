// Refresh, RefreshWith and RunDA: running the data accesses into the
// document's local database under the limits, with the universe check.
#include "provcore/dataprovider_impl.h"

QNSuccess QNDataProviderImpl::Refresh(QNLDBOwner*) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::RefreshWith(QNLDBOwner*, int32_t) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::RunDA(QNDataAccess*, QNStorage*, int32_t, int32_t, int32_t, QNLDBOwner*) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::RefreshAndGetState(QNLDBOwner*, int32_t&) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::GetRefreshed(int32_t&) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::SetRefreshed(int32_t) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}
