// Column building: the resource's columns from a data access's result sets,
// matched with the previous columns, and the two type maps.
#include "dataaccess/dataaccess.h"
#include "provcore/resource_impl.h"

QNSuccess QNDPResourceImpl::BuildColumns(QNDataAccess*, int32_t) {
  // PLACEHOLDER: built by the formulas step
  return QNSuccess::Fail();
}

bool QNDPResourceImpl::FindColumnById(const QNString&, QNDPColumn*&) const {
  // PLACEHOLDER: built by the formulas step
  return false;
}

QNSuccess QNDPResourceImpl::FindColumnByName(const QNString&, QNDPColumn*&) const {
  // PLACEHOLDER: built by the formulas step
  return QNSuccess::Fail();
}

QNSuccess QNDPResourceImpl::ConvertColumnType(int32_t, int32_t&) {
  // PLACEHOLDER: built by the formulas step
  return QNSuccess::Fail();
}

QNSuccess QNDPResourceImpl::ColumnTypeOfLocalType(int32_t, int32_t&) {
  // PLACEHOLDER: built by the formulas step
  return QNSuccess::Fail();
}

QNSuccess QNDPResourceImpl::RetypeResultColumns() {
  // PLACEHOLDER: built by the formulas step
  return QNSuccess::Fail();
}
