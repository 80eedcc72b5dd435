// The proxy reporter for data accesses off the user-interface thread and
// the registry the user-interface side finds it in.
#include "runmeter/statusstub.h"

#include <algorithm>

#include "utilkit/uithread.h"

QNDAStatusProxyRegistry& QNDAStatusProxyRegistry::Instance() {
  static QNDAStatusProxyRegistry registry;
  return registry;
}

QNDAStatusStub* QNDAStatusProxyRegistry::Claim() {
  QNLockGuard guard(lock_);
  for (QNDAStatusStub* stub : stubs_) {
    if (!stub->inUse_.load() && !stub->abandoned_.load()) {
      stub->inUse_.store(true);
      return stub;
    }
  }
  return nullptr;
}

int QNDAStatusProxyRegistry::Count() {
  QNLockGuard guard(lock_);
  return static_cast<int>(stubs_.size());
}

void QNDAStatusProxyRegistry::RemoveLocked(QNDAStatusStub* stub) {
  stubs_.erase(std::remove(stubs_.begin(), stubs_.end(), stub), stubs_.end());
}

QNDAStatusStub::QNDAStatusStub(std::unique_ptr<QNDAStatusImpl> window)
    : window_(std::move(window)), registry_(QNDAStatusProxyRegistry::Instance()) {
  if (!window_) window_ = std::make_unique<QNDAStatusImpl>();
  QNLockGuard guard(registry_.Lock());
  registry_.AddLocked(this);
}

QNDAStatusStub::~QNDAStatusStub() {
  QNLockGuard guard(registry_.Lock());
  registry_.RemoveLocked(this);
}

// The ranges are guarded too: Refresh reads them on the other thread.
void QNDAStatusStub::SetMinMaxTime(int32_t minimum, int32_t maximum) {
  QNLockGuard guard(registry_.Lock());
  minTime_ = minimum;
  maxTime_ = maximum;
}

void QNDAStatusStub::SetMinMaxRows(int32_t minimum, int32_t maximum) {
  QNLockGuard guard(registry_.Lock());
  minRows_ = minimum;
  maxRows_ = maximum;
}

void QNDAStatusStub::SetCurrentState(tagQNDAState state) {
  QNLockGuard guard(registry_.Lock());
  state_ = state;
}

void QNDAStatusStub::SetCurrentTime(int32_t seconds) {
  {
    QNLockGuard guard(registry_.Lock());
    time_ = seconds;
  }
  QNServiceOtherThread();
}

void QNDAStatusStub::SetCurrentRow(int32_t rows) {
  QNLockGuard guard(registry_.Lock());
  row_ = rows;
}

void QNDAStatusStub::SetEndingRowTime(int32_t rows, int32_t seconds) {
  QNLockGuard guard(registry_.Lock());
  endingRows_ = rows;
  endingTime_ = seconds;
}

void QNDAStatusStub::SetDAName(std::string_view name) {
  QNLockGuard guard(registry_.Lock());
  name_ = QNString(name);
}

QNBool QNDAStatusStub::IsCancelled() {
  // One exchange: a Cancel that arrives between a test and a clear would be lost.
  return QNToBool(cancel_.exchange(false));
}

void QNDAStatusStub::Delete() {
  {
    QNLockGuard guard(registry_.Lock());
    // The claim sets in-use under this lock, so the stub is either claimed
    // (and stays for its claimer) or unregistered here before anyone can.
    if (inUse_.load()) {
      abandoned_.store(true);
      return;
    }
    registry_.RemoveLocked(this);
  }
  delete this;
}

void QNDAStatusStub::Refresh() {
  QNLockGuard guard(registry_.Lock());
  window_->SetDAName(name_);
  window_->SetMinMaxRows(minRows_, maxRows_);
  window_->SetMinMaxTime(minTime_, maxTime_);
  window_->SetCurrentRow(row_);
  window_->SetCurrentTime(time_);
  window_->SetEndingRowTime(endingRows_, endingTime_);
  window_->SetCurrentState(state_);
  // A press on the window's stop button is the user's cancel: the data
  // access's thread sees it at its next IsCancelled.
  if (window_->IsCancelled()) Cancel();
}

void QNDAStatusStub::Show(QNBool show) {
  QNLockGuard guard(registry_.Lock());
  inUse_.store(true);
  window_->Show(show);
}
