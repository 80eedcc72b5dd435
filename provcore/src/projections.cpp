// Projection, cube and selection formulas written into the local database.
#include "provcore/dataprovider_impl.h"

QNSuccess QNDataProviderImpl::BuildProjections(QNLDBOwner*) {
  // PLACEHOLDER: built by the formulas step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::BuildProjection(QNLDBOwner*, const QNString&) {
  // PLACEHOLDER: built by the formulas step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::BuildCubeFormulas(QNLDBOwner*, int16_t, int32_t) {
  // PLACEHOLDER: built by the formulas step
  return QNSuccess::Fail();
}
