// QNDPResourceImpl: construction, destruction and the list operations. The
// "DPG" stream is in dpg_stream.cpp.
#include "provcore/resource_impl.h"

#include <algorithm>

#include "dataaccess/dataaccess.h"
#include "fieldset/dpcolumn.h"
#include "valuekit/variables.h"

QN_IMPLEMENT_ABSTRACT_CLASS(QNDPResource, QNResource::classRecord())
QN_IMPLEMENT_CLASS(QNDPResourceImpl, QNDPResource::classRecord())

namespace {

// The schedule of a new resource: Editable and Refreshable, off, once (mode
// 1), period 0, extra value 0, unit 2, today and now.
void SetNewSchedule(QNDPAutoRefresh& schedule) {
  schedule.SetEditable(1);
  schedule.SetRefreshable(1);
  schedule.SetOn(0);
  schedule.SetMode(kQNRefreshModeOnce);
  schedule.SetPeriod(0);
  schedule.SetExtraValue(0);
  schedule.SetUnit(kQNRefreshUnitMinutes);
  schedule.SetDate(QNDate::Today());
  schedule.SetTime(QNTime::Now());
}

}  // namespace

QNDPResourceImpl::QNDPResourceImpl() : variables_(std::make_unique<QNVKVariables>()) {
  SetNewSchedule(schedule_);
}

QNDPResourceImpl::QNDPResourceImpl(void* context, void* storage)
    : QNDPResource(context, storage), variables_(std::make_unique<QNVKVariables>()) {
  SetNewSchedule(schedule_);
}

QNDPResourceImpl::~QNDPResourceImpl() {
  for (QNDPDataAccessEntry& entry : dataAccesses_) {
    delete entry.access;
    entry.access = nullptr;
  }
  dataAccesses_.clear();
  columns_.clear();
  WipeConnectString();
}

QNSuccess QNDPResourceImpl::CheckDAs() {
  QNSuccess status = QNSuccess::Ok();
  for (const QNDPDataAccessEntry& entry : dataAccesses_) {
    if (entry.access == nullptr) continue;
    const uint32_t results = entry.access->GetResultCount();
    for (uint32_t i = 0; i < results; ++i) {
      int16_t count = 0;
      status = entry.access->GetColumnCount(count);
    }
  }
  return status;
}

QNSuccess QNDPResourceImpl::GetDACount(uint32_t& out) {
  out = static_cast<uint32_t>(std::count_if(dataAccesses_.begin(), dataAccesses_.end(),
                                            [](const QNDPDataAccessEntry& e) { return e.access != nullptr; }));
  return QNSuccess::Ok();
}

QNSuccess QNDPResourceImpl::RemoveDA(QNDataAccess* access) {
  if (access == nullptr) return QNSuccess::Ok();
  auto it = std::find_if(dataAccesses_.begin(), dataAccesses_.end(),
                         [access](const QNDPDataAccessEntry& e) { return e.access == access; });
  if (it != dataAccesses_.end()) dataAccesses_.erase(it);
  return QNSuccess::Ok();
}

QNSuccess QNDPResourceImpl::ClearDAs() {
  dataAccesses_.clear();
  return QNSuccess::Ok();
}

void QNDPResourceImpl::RecomputeNextColumnId() {
  int64_t highest = 0;
  for (const auto& column : columns_) {
    int32_t number = 0;
    (void)column->GetNumber(number);
    highest = std::max<int64_t>(highest, number);
  }
  const int64_t next = highest + 1;
  // The low 16 bits, as the id is kept in 16; a sum that is not positive gives 0.
  nextColumnId_ = next > 0 ? static_cast<int16_t>(static_cast<uint16_t>(next & 0xFFFF)) : int16_t{0};
}

void QNDPResourceImpl::SetConnectString(const QNString& text) {
  WipeConnectString();
  connectString_ = text;
  connectStringFromOldStream_ = false;
}

void QNDPResourceImpl::WipeConnectString() {
  // The text may hold a password: overwrite it before it is freed.
  std::string& bytes = connectString_.str();
  std::fill(bytes.begin(), bytes.end(), '\0');
  connectString_ = QNString();
  connectStringFromOldStream_ = false;
}
