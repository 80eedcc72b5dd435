// The fetch engine's packets: buffers for one result set, the fetch loop
// under the row and time limits, the user's interruption and the marking of
// null and unavailable cells.
#include <algorithm>
#include <limits>
#include <new>

#include "engine.h"
#include "fetchcore/dialogs.h"
#include "fetchcore/texts.h"
#include "localstore/packet.h"
#include "viewkit/ui.h"

namespace {

// A buffer larger than this is refused rather than attempted: a driver's
// buffer size times the packet size is no trustworthy allocation size.
constexpr uint64_t kMaxBufferBytes = uint64_t{1} << 32;

int32_t ToInt32(uint32_t v) {
  return static_cast<int32_t>(std::min<uint32_t>(v, std::numeric_limits<int32_t>::max()));
}

}  // namespace

QNSuccess QNDataAccessBase::FetchResultSet(uint32_t maxRows, uint32_t effectiveMax, uint32_t rowsPerPacket,
                                           RunState& run) {
  int16_t columnCount = 0;
  QNSuccess s = GetColumnCount(columnCount);
  const int count = s.IsSuccess() && columnCount > 0 ? columnCount : 0;
  std::vector<ColumnRecord> columns(static_cast<size_t>(count));
  keepsBindingForm_.assign(static_cast<size_t>(count), false);
  // One packet of rows per buffer, or one row for long data.
  const uint32_t rows = singleRowBuffers_ ? 1 : std::max<uint32_t>(rowsPerPacket, 1);

  for (int i = 0; i < count && s.IsSuccess(); ++i) {
    ColumnRecord& c = columns[static_cast<size_t>(i)];
    s = ConvertType(i, c.type, 0);
    if (s.IsFailure()) break;
    if (current_) c.column = current_->GetColumn(static_cast<uint32_t>(i));
    s = GetColumnBufferSize(i, c.size);
    // The lists are indexed by column: a column without a buffer holds null.
    valueBuffers_.Append(nullptr);
    indicatorBuffers_.Append(nullptr);
    const int last = valueBuffers_.Count() - 1;
    if (s.IsFailure() || c.size == 0) continue;
    int32_t bindingCode = 0;
    uint32_t stride = 0;
    if (KeepsBindingForm(i, bindingCode, stride) && stride > 0 && stride <= c.size) {
      c.type = bindingCode;
      c.stride = stride;
      c.bindingForm = true;
      keepsBindingForm_[static_cast<size_t>(i)] = true;
    }
    const uint64_t bytes = uint64_t{c.size} * rows;
    if (bytes > kMaxBufferBytes) {
      s = QNSuccess::Fail(kQNDAStatementFailed);
      break;
    }
    c.values.reset(new (std::nothrow) std::byte[bytes]());
    c.indicators.reset(new (std::nothrow) int32_t[rows]());
    if (!c.values || !c.indicators) {
      c.values.reset();
      c.indicators.reset();
      s = QNSuccess::Fail(kQNDAStatementFailed);
      break;
    }
    if (retrieveData_) {
      s = BindColumn(i, c.values.get(), c.indicators.get());
      if (s.IsFailure()) {
        c.values.reset();
        c.indicators.reset();
        break;
      }
    }
    // The null entries just appended give way to the bound buffers.
    (void)valueBuffers_.RemoveAt(last);
    (void)indicatorBuffers_.RemoveAt(last);
    valueBuffers_.Append(c.values.get());
    indicatorBuffers_.Append(c.indicators.get());
  }

  packetRowCount_ = 0;
  if (s.IsSuccess() && ((maxRows != 0 && retrieveData_) || (!configured_ && maxRows == 0)))
    s = FetchLoop(effectiveMax, rows, columns, run);

  valueBuffers_.Clear();
  indicatorBuffers_.Clear();
  keepsBindingForm_.clear();
  columns.clear();
  return s;
}

QNSuccess QNDataAccessBase::FetchLoop(uint32_t effectiveMax, uint32_t rowsPerPacket,
                                      std::vector<ColumnRecord>& columns, RunState& run) {
  bool store = true;
  uint32_t packets = 0;
  uint64_t total = 0;
  int64_t nextMark = 60;
  const uint32_t passes = static_cast<uint32_t>(run.passes);
  uint32_t maxTime = 0;
  GetMaxTime(maxTime);
  // Each pass has its share of both limits.
  const uint32_t rowLimit = effectiveMax ? std::max<uint32_t>(effectiveMax / passes, 1) : 0;
  const uint32_t timeLimit = maxTime ? maxTime / passes : 0;
  uint32_t storedHere = 0;
  const bool storeThisSet = resultCount_ > 0 && StoresResultSet(resultCount_ - 1);
  QNLDBResult* const result = current_;
  if (reporter_) reporter_->SetCurrentState(kQNDAStateFetching);

  std::vector<QNLSPacketColumn> packet(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    const ColumnRecord& c = columns[i];
    const bool binding = c.bindingForm || !convertColumns_;
    packet[i] = {c.values.get(), c.indicators.get(), c.stride ? c.stride : c.size, c.type,
                 binding ? QNLSPacketForm::Binding : QNLSPacketForm::Stored};
  }

  QNSuccess s = QNSuccess::Ok();
  bool last = false;
  for (;;) {
    ++packets;
    packetRowCount_ = 0;
    s = FetchPacket(valueBuffers_, indicatorBuffers_);
    total += packetRowCount_;
    QNDAPumpMessages();

    if (reporter_ && reporter_->IsCancelled()) {
      QNDAInterruptDlg dialog(restoreDisabled_, name_.view());
      // Unattended (batch mode), a cancel stops and keeps the rows; so does
      // one whose dialog cannot open, so the user's cancel is never lost.
      int answer = QNUI::RunModal(dialog, kQNDAChoiceKeep);
      if (answer == kQNDialogNotOpened) answer = kQNDAChoiceKeep;
      if (answer > kQNDAChoiceGoOn && answer < kQNDAChoiceCount) {
        HandleInterrupt(answer, run);
        // The packet just fetched is not stored; a real fetch error still counts.
        if (s.IsFailure() && s.Code() != kQNDAEndOfData) return s;
        return QNSuccess::Ok();
      }
    } else if (reporter_) {
      const int64_t elapsed = UpdateElapsedTime();
      if (nextMark < elapsed) {
        reporter_->SetMinMaxTime(static_cast<int32_t>(nextMark), static_cast<int32_t>(nextMark + 60));
        reporter_->SetCurrentTime(static_cast<int32_t>(nextMark));
        nextMark += 60;
      } else {
        reporter_->SetCurrentTime(static_cast<int32_t>(elapsed));
      }
      reporter_->SetCurrentRow(ToInt32(rowCount_));
    }

    if (s.Code() == kQNDAEndOfData) {
      last = true;
      if (total == 0) Message(kQNTextNoRowsAtAll);
      s = QNSuccess::Ok();
    }
    if (s.IsFailure()) break;

    uint32_t got = packetRowCount_;
    if (got > rowsPerPacket) {
      // More rows than the buffers hold: the driver wrote past them or lies.
      s = QNSuccess::Fail(kQNDAStatementFailed);
      break;
    }
    if (got == 0 && !last) break;  // an empty packet ends the data as well
    if (got > 0) {
      if (!configured_ && (effectiveMax == 0 || !retrieveData_)) store = false;
      if (!store) {
        // Rows beyond a reached limit: the result is partial.
        if (rowLimit && storedHere >= rowLimit) partial_ = true;
      } else if (storeThisSet) {
        s = ConvertColumns(valueBuffers_);
        if (s.IsFailure()) break;
        // Never beyond the limit: the packet is clipped to the rows left.
        uint32_t take = got;
        if (rowLimit) take = std::min(got, rowLimit - storedHere);
        if (take < got) partial_ = true;
        if (take > 0) {
          if (storeIntoOwner_ && result) {
            if (result->StorePacket(packet, take).IsFailure() || MarkCells(columns, storedHere, take).IsFailure()) {
              // The owner could not keep the rows: the run ends and its results go.
              run.notStored = true;
              s = QNSuccess::Fail(kQNDANotStored);
              break;
            }
          }
          rowCount_ += take;
          storedHere += take;
        }
      }
      if (store && rowLimit && storedHere >= rowLimit) {
        if (!drain_) {
          if (!last) partial_ = true;
          break;
        }
        // Fetch on to the end without storing.
        store = false;
      }
    }
    if (last) break;
    if (timeLimit) UpdateElapsedTime();
    if (timeLimit && QNDANowSeconds() - run.passStart > static_cast<int64_t>(timeLimit)) {
      // The packet that reached the limit is kept.
      partial_ = true;
      break;
    }
  }
  // The owner hears of the end of the rows however the loop ended; a
  // result that cannot end its rows is one the owner could not keep.
  if (result && result->EndOfRows().IsFailure() && s.IsSuccess()) {
    run.notStored = true;
    s = QNSuccess::Fail(kQNDANotStored);
  }
  return s;
}

void QNDataAccessBase::HandleInterrupt(int answer, RunState& run) {
  run.interrupted = true;
  switch (answer) {
    case kQNDAChoiceKeep:
      partial_ = true;
      if (current_ && current_->EndOfRows().IsFailure()) run.notStored = true;
      break;
    case kQNDAChoiceDiscard: {
      // Discard what this run fetched: its result sets and their combination.
      partial_ = true;
      run.discarded = true;
      bool dropped = false;
      if (owner_) {
        // Only the sets this run defined: a set the owner refused (stored
        // nowhere) still names the result it was meant to replace.
        for (size_t i = 0; i < resultSets_.size() && i < static_cast<size_t>(resultNames_.Count()); ++i)
          if (resultSets_[i].store)
            dropped = owner_->DropResult(resultNames_.At(static_cast<int>(i))).IsSuccess() || dropped;
        (void)owner_->DropResult(name_ + "#0");  // there is none unless the document asked for it
      }
      if (dropped) rowCount_ = 0;
      // The dropped results are gone: nothing may refer to them any more.
      current_ = nullptr;
      if (statement_) statement_->result = nullptr;
      for (ResultSet& set : resultSets_) set.defined = nullptr;
      break;
    }
    case kQNDAChoiceRestore:
      restoreChosen_ = true;
      // The result goes back to the old one: how it ends matters no more.
      if (current_) (void)current_->EndOfRows();
      break;
    default:
      break;
  }
}

QNSuccess QNDataAccessBase::MarkCells(const std::vector<ColumnRecord>& columns, uint32_t firstRow, uint32_t rows) {
  // A cell left unmarked would show a value where the source had none.
  for (const ColumnRecord& c : columns) {
    if (!c.indicators || !c.column) continue;
    for (uint32_t r = 0; r < rows; ++r) {
      const int32_t indicator = c.indicators[r];
      QNSuccess s = QNSuccess::Ok();
      if (indicator == kQNLSIndicatorNull) s = c.column->MarkCell(firstRow + r, 0);
      else if (indicator == kQNLSIndicatorUnavailable) s = c.column->MarkCell(firstRow + r, 1);
      if (s.IsFailure()) return s;
    }
  }
  return QNSuccess::Ok();
}
