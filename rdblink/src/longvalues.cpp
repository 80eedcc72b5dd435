// What becomes of a run's long values once the engine has settled the
// owner's results.
//
// A run writes every long value under a staging name of its own
// (rdblink/longvaluename.h) and leaves the sub-storages of the results it
// replaces alone while it fetches: the engine may still put those results
// back (the owner could not keep a result set, or the user chose to restore).
// After the run, result set by result set:
//
//   | the owner holds under the set's name | old long values | staged ones     |
//   |--------------------------------------|-----------------|-----------------|
//   | the result this run defined          | removed         | take real names |
//   | the result the run replaced          | kept            | removed         |
//   | nothing (the run's result dropped)   | removed         | removed         |
//
// A staged value whose row the kept result does not hold (fetched, then not
// stored: the packet the user stopped at, or the one past the time limit)
// is removed too.
//
// Staging names left in a storage by a run that never ended (a document
// saved meanwhile) are removed when the data access loads or starts a run.
#include "groundlib/qnstring.h"
#include "ldb/interfaces.h"
#include "rdblink/longvaluename.h"
#include "rdblink/sqldataaccessimpl.h"
#include "vaultlib/vault.h"

QNStorage* QNSQLDataAccessImpl::LongValueStorage() const { return static_cast<QNStorage*>(GetStorage()); }

void QNSQLDataAccessImpl::RemoveReplacedLongValues(const QNString& resultName) {
  QNStorage* storage = LongValueStorage();
  std::vector<QNVaultEntry> entries;
  if (!storage || storage->Enumerate(entries).IsFailure()) return;
  for (const QNVaultEntry& e : entries)
    // Only a stale storage handle refuses, and then Enumerate above failed already.
    if (e.kind == QNVaultKind::kStorage && rdblink::IsLongValueStorageOf(e.name.view(), resultName.view()))
      (void)storage->DestroyStorage(e.name.view());
}

void QNSQLDataAccessImpl::RemoveStagedLeftovers() {
  staged_.clear();
  stagedSequence_ = 0;
  QNStorage* storage = LongValueStorage();
  std::vector<QNVaultEntry> entries;
  if (!storage || storage->Enumerate(entries).IsFailure()) return;
  for (const QNVaultEntry& e : entries)
    if (e.kind == QNVaultKind::kStorage && rdblink::IsStagedLongValueOf(e.name.view(), Name().view()))
      (void)storage->DestroyStorage(e.name.view());  // as above
}

QNString QNSQLDataAccessImpl::StageLongValue(const QNString& realName) {
  StagedLongValue v;
  v.resultIndex = GetResultCount() - 1;
  v.row = rowInSet_;
  v.staged = rdblink::StagedLongValueName(Name().view(), ++stagedSequence_);
  v.real = realName;
  staged_.push_back(v);
  return v.staged;
}

void QNSQLDataAccessImpl::UnstageLongValue(const QNString& stagedName) {
  QNStorage* storage = LongValueStorage();
  // Nothing may be left under the name, whether the storage was made or not.
  if (storage && storage->Exists(stagedName.view())) (void)storage->DestroyStorage(stagedName.view());
  for (auto it = staged_.begin(); it != staged_.end(); ++it) {
    if (it->staged == stagedName) {
      staged_.erase(it);
      return;
    }
  }
}

QNSuccess QNSQLDataAccessImpl::SettleLongValues(QNSuccess runStatus) {
  std::vector<StagedLongValue> staged = std::move(staged_);
  staged_.clear();
  stagedSequence_ = 0;
  QNStorage* storage = LongValueStorage();
  // A describe-only run reads no long value and leaves no result: the old
  // sub-storages stay as they always did.
  if (!storage || !GetRetrieveData()) return runStatus;
  QNLDBOwner* owner = Owner();
  for (uint32_t i = 0; i < GetResultCount(); ++i) {
    QNString resultName;
    (void)GetResultName(resultName, i);  // always success below the count
    QNLDBResult* now = nullptr;
    const bool present = owner && owner->GetResult(resultName, now, 0).IsSuccess() && now;
    const bool kept = present && RunResult(i) == now;
    if (!present || kept) RemoveReplacedLongValues(resultName);
    for (const StagedLongValue& v : staged) {
      if (v.resultIndex != i) continue;
      // A row fetched but not stored (the packet the user stopped at, or the
      // one past the time limit) has no cell its value could belong to.
      if (!kept || v.row > now->GetRowCount()) {
        (void)storage->DestroyStorage(v.staged.view());  // ours alone; a stale storage refuses everything
        continue;
      }
      // Two owner columns may differ in case only and so share a container
      // name: the later row wins, as it did when written in place.
      if (storage->Exists(v.real.view())) (void)storage->DestroyStorage(v.real.view());
      QNSuccess renamed = storage->RenameElement(v.staged.view(), v.real.view());
      if (renamed.IsFailure()) {
        (void)storage->DestroyStorage(v.staged.view());  // as above
        if (runStatus.IsSuccess()) runStatus = renamed;
      }
    }
  }
  // A value staged for a set the run no longer counts has no result to go with.
  for (const StagedLongValue& v : staged)
    if (v.resultIndex >= GetResultCount()) (void)storage->DestroyStorage(v.staged.view());  // as above
  return runStatus;
}

QNSuccess QNSQLDataAccessImpl::Execute(uint32_t maxRows, int32_t keepOpen) {
  RemoveStagedLeftovers();
  return SettleLongValues(QNDataAccessBase::Execute(maxRows, keepOpen));
}

QNSuccess QNSQLDataAccessImpl::Refresh() {
  RemoveStagedLeftovers();
  return SettleLongValues(QNDataAccessBase::Refresh());
}
