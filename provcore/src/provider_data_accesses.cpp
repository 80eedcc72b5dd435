// The data accesses of a data provider: "DA" messages into the sub-storages
// "DAC"+n, result names, the personal-file load; the resource's lookups by
// result name.
#include "dataaccess/dataaccess.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "sqlaccess/damessage.h"

QNSuccess QNDataProviderImpl::CreateDA(QNDataAccess*&, QNStorage*, std::shared_ptr<QNStorage>&) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::LoadDA(QNDataAccess*&, QNStorage*) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::CreateDAOfType(QNDataAccess*&, QNStorage*, std::shared_ptr<QNStorage>&,
                                             std::string_view) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::SaveDA(QNDataAccess*, QNStorage*) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::DeleteAllDAs() {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::DeleteDA(QNDataAccess*) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::GetFirstDA(QNDataAccess*&) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::LoadFromFileDA(QNDataAccess*&, QNStorage*, std::shared_ptr<QNStorage>&,
                                             std::string_view, QNQuery*, QNLDBOwner*, const QNString&) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::GetResultNames(QNStringList&) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::GetResultName(QNString&, uint32_t) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

uint16_t QNDataProviderImpl::GetResultCount() {
  // PLACEHOLDER: built by the access step
  return 0;
}

QNSuccess QNDPResourceImpl::FindDAByResultName(const QNString&, QNDataAccess*&) const {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}

QNSuccess QNDPResourceImpl::ForwardToResultTable(const QNString&, char, const QNString&) {
  // PLACEHOLDER: built by the access step
  return QNSuccess::Fail();
}
