// What a run leaves of a provider's previous results when it keeps none of
// its own, and the names a data access gives its results.
#include "combine_names.h"
#include "fetchcore/dataaccessbase.h"
#include "fieldset/dpcolumn.h"
#include "run_steps.h"

namespace {

constexpr const char kSetSeparator = '#';
// Leaf tables of one run are numbered from 1; no select tree has this many.
constexpr int kMaxLeafTables = 4096;

}  // namespace

QNString QNQpanDataAccessName(QNDataAccess& access, const QNString& fallback) {
  if (auto* base = dynamic_cast<QNDataAccessBase*>(&access); base && !base->Name().IsEmpty()) return base->Name();
  return fallback;
}

QNDPColumnList QNQpanCopyColumns(const QNDPColumnList& columns) {
  QNDPColumnList copy;
  copy.reserve(columns.size());
  for (const auto& column : columns)
    if (column) copy.push_back(std::make_unique<QNDPColumn>(*column));
  return copy;
}

bool QNQpanRunLeftResults(QNDataAccess& access) {
  auto* base = dynamic_cast<QNDataAccessBase*>(&access);
  if (!base) return true;
  for (uint32_t i = 0; i < base->GetResultCount(); ++i)
    if (base->RunResult(i) != nullptr) return true;
  return false;
}

bool QNQpanDescribesOnly(QNDataAccess& access) {
  auto* base = dynamic_cast<QNDataAccessBase*>(&access);
  return base != nullptr && base->GetRetrieveData() == 0;
}

QNQpanKeptResults::QNQpanKeptResults(QNLDBOwner& owner, const QNString& previousResult) : owner_(owner) {
  if (previousResult.IsEmpty()) return;
  Hold(previousResult);
  QNStringList intermediates;
  if (QNQpanCollectIntermediates(owner_, previousResult, intermediates).IsSuccess())
    for (const QNString& name : intermediates) Hold(name);
  // "<stem>#0" is the final table; the leaf tables are "<stem>#1", "<stem>#2", ...
  const auto separator = previousResult.view().rfind(kSetSeparator);
  if (separator == std::string_view::npos) return;
  const QNString stem(previousResult.view().substr(0, separator + 1));
  for (int n = 1; n <= kMaxLeafTables; ++n) {
    const QNString leaf = stem + QNString::FromLong(n);
    QNLDBTable* table = nullptr;
    if (owner_.Find(leaf, kQNLDBKindAny, table).IsFailure() || !table) break;
    Hold(leaf);
  }
}

QNQpanKeptResults::~QNQpanKeptResults() {
  for (const Held& held : held_) (void)owner_.Release(held.handle);
}

void QNQpanKeptResults::Hold(const QNString& name) {
  QNLDBTable* table = nullptr;
  // Only what stands under its own name: a second handle must not make one up.
  if (owner_.Find(name, kQNLDBKindAny, table).IsFailure() || !table) return;
  QNString own;
  if (table->GetName(own).IsFailure() || own != name) return;
  QNLDBResult* handle = nullptr;
  if (owner_.GetResult(name, handle, 1).IsFailure() || !handle) return;
  held_.push_back(Held{name, handle});
}

QNSuccess QNQpanKeptResults::Restore() {
  QNSuccess status = QNSuccess::Ok();
  for (const Held& held : held_) {
    QNLDBTable* current = nullptr;
    // A run whose results were put back left the previous ones standing.
    QNString own;
    if (owner_.Find(held.name, kQNLDBKindAny, current).IsSuccess() && current && current->GetName(own).IsSuccess() &&
        own == held.name)
      continue;
    QNSuccess s = owner_.TakeBack(held.handle, held.name);
    if (s.IsSuccess()) s = owner_.RegisterName(held.name);
    if (s.IsFailure() && status.IsSuccess()) status = s;
  }
  return status;
}
