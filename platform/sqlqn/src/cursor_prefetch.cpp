// The cursor's prefetch: once a fetch has answered a whole packet, the
// worker fetches the next one into the shadow buffers while the caller
// stores the last, and the caller's next fetch copies it into the bound
// buffers instead of waiting a round trip; two sets of shadow buffers take
// turns, so that the worker reads the packet after while the caller's fetch
// copies one out. The packet read ahead changes
// nothing a fetch answers: its rows, its status and its messages (held aside
// until then) are those the fetch would have met; a statement that ends,
// starts again or goes drops it unread.
#include <algorithm>
#include <utility>

#include "objects.h"

namespace {

// Packets of one row are read ahead by the layers themselves (FetchHeld).
constexpr int32_t kPrefetchLeastRows = 2;
// Whole packets in a row before the next is read ahead: a caller that
// changes the packet size or reads values with GetData between packets
// keeps every fetch answered by the layer itself.
constexpr int32_t kPrefetchAfterPackets = 2;

}  // namespace

bool QNSqnCursorImpl::HasPrefetch() const {
  return prefetchHeld_ || worker_.Pending() == QNSqnWorker::Job::Prefetch;
}

void QNSqnCursorImpl::StartPrefetch(int32_t maxRows) {
  streak_ = streakRows_ == maxRows ? streak_ + 1 : 1;
  streakRows_ = maxRows;
  if (streak_ < kPrefetchAfterPackets) return;
  if (!layer_->Threaded() || maxRows < kPrefetchLeastRows || worker_.Pending() != QNSqnWorker::Job::None) return;
  shadow_.Mirror(bound_, maxRows);
  rowPinned_ = layer_->PinRow();
  prefetchMaxRows_ = maxRows;
  prefetchRows_ = prefetchNext_ = 0;
  diagnostics_.Hold(worker_.Thread());
  const bool started = worker_.Start(QNSqnWorker::Job::Prefetch, [this, maxRows] {
    int32_t n = 0;
    const QNSuccess r = layer_->Fetch(shadow_.Bound(), maxRows, n);
    prefetchRows_ = n;
    return r;
  });
  if (started) return;
  diagnostics_.Discard();
  if (rowPinned_) layer_->UnpinRow();
  rowPinned_ = false;
}

QNSuccess QNSqnCursorImpl::TakePrefetched(int32_t maxRows, int32_t& rows) {
  diagnostics_.Release();
  const int32_t left = std::max(prefetchRows_ - prefetchNext_, 0);
  const QNSuccess status = prefetchStatus_;
  if (left > maxRows) {
    // A packet size made smaller since leaves the rest for the fetches that follow.
    rows = maxRows;
    shadow_.CopyTo(bound_, prefetchNext_, rows);
    prefetchNext_ += rows;
    prefetchStatus_ = QNSuccess::Ok();
    return status;
  }
  // The rest of the packet answers this fetch. Its buffers are set aside and
  // the next packet is read into the others while they are copied out.
  rows = left;
  const int32_t first = prefetchNext_;
  const bool whole = prefetchRows_ == prefetchMaxRows_;
  prefetchHeld_ = false;
  prefetchRows_ = prefetchNext_ = 0;
  prefetchStatus_ = QNSuccess::Ok();
  if (rowPinned_) layer_->UnpinRow();
  rowPinned_ = false;
  std::swap(shadow_, taken_);
  if (status.IsSuccess() && whole) StartPrefetch(maxRows);
  else streak_ = 0;
  taken_.CopyTo(bound_, first, rows);
  return status;
}

void QNSqnCursorImpl::DropPrefetch() {
  if (worker_.Pending() == QNSqnWorker::Job::Prefetch) {
    // A packet takes little time: a cancel, which on some layers reaches the
    // whole connection, only for one that runs long.
    if (!worker_.Settle(kPollSlice)) layer_->Interrupt();
    worker_.Drain();
    diagnostics_.Discard();
  }
  prefetchHeld_ = false;
  prefetchRows_ = prefetchNext_ = 0;
  streak_ = streakRows_ = 0;
  if (rowPinned_) layer_->UnpinRow();
  rowPinned_ = false;
}
