// The fetch engine's runs: Execute and Refresh, the passes, the result sets
// of a pass, and what becomes of the result sets a run replaced.
#include <algorithm>
#include <limits>

#include "engine.h"
#include "fetchcore/texts.h"
#include "settingslib/settings.h"
#include "utilkit/batchmode.h"

namespace {

// Rows per packet unless the settings ("Fetch", "PacketRows") say otherwise,
// and the most the middleware accepts.
constexpr uint32_t kDefaultPacketRows = 1000;
constexpr uint32_t kMostPacketRows = 1000000;

// The smaller of two limits, 0 counting as none on either side.
uint32_t SmallerLimit(uint32_t a, uint32_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return std::min(a, b);
}

// The packet setting: a value that is no number or below 1 keeps the default,
// one above the middleware's bound is taken at that bound.
uint32_t PacketRowsSetting() {
  int32_t rows = 0;
  if (QNPrf_GetRootSection().SubSection("Fetch").GetNumber("PacketRows", rows).IsFailure() || rows < 1)
    return kDefaultPacketRows;
  return std::min(static_cast<uint32_t>(rows), kMostPacketRows);
}

}  // namespace

QNSuccess QNDataAccessBase::Execute(uint32_t maxRows, int32_t keepOpen) {
  ignoreStoredNames_ = false;
  int32_t passes = 0;
  PreparePasses(passes);
  // The limit is spread over the passes, so each pass gets the rows asked for.
  uint64_t limit = maxRows;
  if (passes > 1 && maxRows != 0) limit *= static_cast<uint64_t>(passes);
  maxRows_ = static_cast<uint32_t>(std::min<uint64_t>(limit, std::numeric_limits<uint32_t>::max()));
  Reset();
  QNSuccess s = EnsureOpen();
  if (s.IsFailure()) return s;
  RunState run;
  s = RunPasses(maxRows_, run);
  // The run answers for its passes; a driver reports a failed close itself.
  if (keepOpen == 0 || drain_) (void)Close();
  return s;
}

QNSuccess QNDataAccessBase::Refresh() {
  int32_t passes = 0;
  PreparePasses(passes);
  Reset();
  // A run an earlier Execute left open stays open and is used.
  QNSuccess s = EnsureOpen();
  if (s.IsFailure()) return s;
  RunState run;
  s = RunPasses(maxRows_, run);
  if (s.IsSuccess() && resultCount_ > 1 && owner_) {
    QNLDBResult* combined = nullptr;
    if (owner_->GetResult(name_ + "#0", combined, 0).IsSuccess() && combined) {
      // Forgetting only prepares the recomputation, whose answer is the run's.
      (void)combined->BeginRefresh();
      s = combined->EndRefresh();
    }
  }
  (void)Close();  // as in Execute
  return s;
}

QNSuccess QNDataAccessBase::RunPasses(uint32_t maxRows, RunState& run) {
  int32_t n = GetPassCount();
  run.passes = n < 2 ? 1 : n;
  drain_ = true;
  // A packet holds the rows of a pass, but never more than the packet
  // setting: buffers are sized by the packet, not by the row limit.
  const uint32_t perPass = maxRows / static_cast<uint32_t>(run.passes);
  (void)SetPacketSize(SmallerLimit(perPass, PacketRowsSetting()));  // a driver may refuse; nothing depends on it

  QNSuccess s = QNSuccess::Ok();
  for (;;) {
    // Each pass has its share of the time limit, counted from its own start.
    run.passStart = QNDANowSeconds();
    s = FetchAll(maxRows, run);
    // A failed pass ends the run: a later pass must not turn it into a success.
    if (s.IsFailure() || run.interrupted || n <= 1) break;
    --n;
    s = NextPass();
    if (s.IsFailure()) break;
  }
  s = FinishReplaced(s, run);

  if (!QNBatchMode::IsOn() && rowCount_ == 0 && maxRows == 0 && !noRowsMessageOff_ && retrieveData_) {
    QNString connection;
    GetConnectionName(connection);
    Message(kQNTextNoRowsFrom, connection);
    return s;
  }
  if (retrieveData_) return s;
  // A describe-only run leaves no result sets behind.
  if (s.IsSuccess() && owner_) {
    for (int i = 0; i < resultNames_.Count() && s.IsSuccess(); ++i) s = owner_->DropResult(resultNames_.At(i));
  }
  return s;
}

QNSuccess QNDataAccessBase::FetchAll(uint32_t maxRows, RunState& run) {
  if (!open_) return QNSuccess::Ok();
  QNSuccess s = NextStatement(run);
  if (s.IsFailure()) return s;
  const uint32_t effectiveMax = SmallerLimit(maxRows, maxRows_);
  uint32_t rowsPerPacket = 0;
  s = GetPacketSize(rowsPerPacket);
  if (s.IsFailure()) return s;
  while (s.IsSuccess()) {
    s = FetchResultSet(maxRows, effectiveMax, rowsPerPacket, run);
    if (s.IsFailure() || run.interrupted) break;
    // A describe-only run describes the first result set only.
    if (!retrieveData_) break;
    s = NextStatement(run);
    if (s.IsFailure()) {
      // Only the driver's own "no further result set" ends the pass well; any
      // other failure of a further result set is the run's failure.
      if (s.Code() == kQNDANoMoreResults) s = QNSuccess::Ok();
      break;
    }
  }
  return s;
}

QNSuccess QNDataAccessBase::FinishReplaced(QNSuccess status, RunState& run) {
  // A result set the owner could not keep fails the run, and the run then
  // takes back everything it did to the owner's results, unless the user
  // already chose what becomes of them.
  const bool userChose = run.discarded || restoreChosen_;
  const bool rollBack = run.notStored && !userChose && owner_;
  if (run.notStored && !userChose && status.IsSuccess()) status = QNSuccess::Fail(kQNDANotStored);
  if (owner_) {
    for (size_t i = 0; i < resultSets_.size(); ++i) {
      ResultSet& set = resultSets_[i];
      if (set.backup && (rollBack || (status.IsSuccess() && restoreChosen_))) {
        PutBack(set, status);
      } else if (set.backup) {
        // Columns the document added to the old result live on in the new one.
        if (set.defined && set.previous) CopyDocumentColumns(*set.previous, *set.defined);
        QNSuccess s = owner_->Release(set.backup);
        if (status.IsSuccess() && s.IsFailure()) status = s;
      } else if (rollBack && set.defined && i < static_cast<size_t>(resultNames_.Count())) {
        // A result the run added where there was none.
        QNSuccess s = owner_->DropResult(resultNames_.At(static_cast<int>(i)));
        if (s.IsSuccess()) set.defined = nullptr;
        else if (status.IsSuccess()) status = s;
      }
      set.previous = nullptr;
      set.backup = nullptr;
    }
  }
  if (rollBack) {
    // Nothing the run stored is left.
    rowCount_ = 0;
    current_ = nullptr;
    if (statement_) statement_->result = nullptr;
  }
  previous_ = nullptr;
  backup_ = nullptr;
  return status;
}

void QNDataAccessBase::PutBack(ResultSet& set, QNSuccess& status) {
  // The old result goes back under its name and the new one is forgotten;
  // the second handle goes in every case.
  QNSuccess s = QNSuccess::Ok();
  if (set.defined) s = owner_->Release(set.defined);
  if (s.IsSuccess()) s = owner_->TakeBack(set.previous, QNString());
  if (s.IsSuccess()) {
    s = owner_->Release(set.backup);
  } else {
    (void)owner_->Release(set.backup);  // the failure that matters is the one before
  }
  if (s.IsSuccess()) set.defined = nullptr;
  // The first failure is the run's; a run that failed already keeps its own.
  if (s.IsFailure() && status.IsSuccess()) status = s;
}

void QNDataAccessBase::CopyDocumentColumns(QNLDBResult& previous, QNLDBResult& current) {
  // The visitor answers success for every column, so the walk always ends.
  (void)previous.VisitColumns([&](QNLDBColumn& old) {
    if (old.IsDocumentDefined() != 1 || !old.IsActive()) return QNSuccess::Ok();
    QNDAColumn copy;
    if (old.GetName(copy.name).IsFailure()) return QNSuccess::Ok();  // no column left behind the view
    copy.type = old.GetValueType();
    copy.number = old.GetNumber();
    copy.kind = old.GetKind();
    copy.documentDefined = 1;
    // A column the new result already has under that name is the fetched
    // one, which takes the place of the document's.
    if (current.AddColumn(copy).IsSuccess() && copy.kind == kQNDAColumnFormula) {
      QNString formula;
      QNLDBColumn* added = current.GetColumnByName(copy.name);
      // The formula was accepted on the old column and is set as it was.
      if (added && old.GetFormula(formula).IsSuccess()) (void)added->SetFormula(formula);
    }
    return QNSuccess::Ok();
  });
}
