// Hierarchy detection from distinct counts in the local database.
#include "provcore/dataprovider_impl.h"

QNSuccess QNDataProviderImpl::DetectHierarchies(QNLDBOwner*) {
  // PLACEHOLDER: built by the formulas step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::CountDistinct(QNLDBOwner*, const QNString&, const QNString&, const QNString*,
                                            uint32_t& count) {
  // PLACEHOLDER: built by the formulas step
  count = 0;
  return QNSuccess::Fail();
}

int QNCompareCountEntries(const QNDPCountEntry&, const QNDPCountEntry&) {
  // PLACEHOLDER: built by the formulas step
  return 0;
}
