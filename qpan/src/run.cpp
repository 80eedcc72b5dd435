// The run of the query-technique data provider: generation, the data
// access, the kernel's run, and the result tables and columns of the run.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "dataprovider/wizardinfo.h"
#include "fieldset/dpcolumn.h"
#include "combine.h"
#include "combine_names.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "query/query.h"
#include "rdblink/sqldataaccess.h"
#include "run_steps.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "valuekit/variables.h"

namespace {

// The suffix of the combined result of a data access's result sets.
constexpr const char kResultSuffix[] = "#0";
// The preview a panel run without its run command would ask for; the run
// fetches under the provider's own limits all the same (RunDA reads its
// limits from the provider), so the value is only handed on.
constexpr int32_t kPreviewRows = 10;

// Restores the variables' prompts unless the run is kept.
class PromptSnapshot {
 public:
  explicit PromptSnapshot(QNVKVariables* variables) : variables_(variables) {
    if (variables_) snapshot_ = variables_->Snapshot();
  }
  PromptSnapshot(const PromptSnapshot&) = delete;
  PromptSnapshot& operator=(const PromptSnapshot&) = delete;
  ~PromptSnapshot() {
    if (variables_ && !kept_) variables_->Restore(std::move(snapshot_));
  }
  void Keep() { kept_ = true; }

 private:
  QNVKVariables* variables_;
  std::vector<QNVKPrompt> snapshot_;
  bool kept_ = false;
};

QNSuccess FinishResult(QNQpanDataProvider& provider, _QNGenSelect& root, QNDataAccess* access, QNLDBOwner* owner);

}  // namespace

QNSuccess QNQpanDataProvider::Run(QNStorage* storage, QNLDBOwner* owner, std::shared_ptr<QNStorage> subStorage,
                                  QNDataAccess* access) {
  if (!qpanResource_ || !query_) return QNSuccess::Fail(kQNQpanNothingToRun);
  PromptSnapshot snapshot(GetVariablesMember());
  (void)query_->ApplyScope();
  if (QNSuccess s = GenerateSQL(); s.IsFailure()) return s;

  const bool fromOldFile = GetMode() == kQNDPModeRead31 && !oldDataFile_.IsEmpty();
  if (!fromOldFile && !(access && subStorage)) {
    if (QNSuccess s = DeleteAllDAs(); s.IsFailure()) return s;
    access = nullptr;
    if (QNSuccess s = CreateDA(access, storage, subStorage); s.IsFailure()) return s;
    if (!access) return QNSuccess::Fail(kQNQpanNothingToRun);
  }
  if (fromOldFile) {
    if (QNSuccess s = LoadFromFileDA(access, storage, subStorage, kQNQpanDataAccessType, query_.get(), owner,
                                     oldDataFile_);
        s.IsFailure())
      return s;
    if (!access) return QNSuccess::Fail(kQNQpanNothingToRun);
  } else if (QNSuccess s = PreparePrompts(access, qpanResource_->GetQpanSQLText()); s.IsFailure()) {
    return s;
  }
  if (QNSuccess s = SetUpDataAccess(access); s.IsFailure()) return s;

  if (!fromOldFile && GetSkipExecution() == 0) {
    auto* sql = dynamic_cast<QNSQLDataAccess*>(access);
    if (!sql) return QNSuccess::Fail(kQNQpanNotSQLAccess);
    if (QNSuccess s = sql->RunStatements(qpanResource_->GetQpanSQLText(), 1, 0); s.IsFailure()) return s;
  }

  _QNGenSelect* root = generator_ ? generator_->GetSelectTree() : nullptr;
  if (!root) return QNSuccess::Fail(kQNQpanNothingToRun);
  (void)SetResultColumnNames(*root, access);

  if (fromOldFile) {
    if (QNSuccess s = SaveDA(access, subStorage.get()); s.IsFailure()) return s;
  } else {
    int32_t maxRows = 0;
    (void)GetMaxRows(maxRows);
    const int32_t preview = GetBaseFlag() != 0 ? std::min(kPreviewRows, maxRows) : maxRows;
    // The previous results stand until this run has results of its own.
    std::optional<QNQpanKeptResults> kept;
    if (owner) kept.emplace(*owner, lastResultTable_);
    // RunDA rebuilds the columns from what it fetched, even when that is then discarded.
    QNDPColumnList previousColumns;
    if (kept && !kept->IsEmpty()) previousColumns = QNQpanCopyColumns(qpanResource_->Columns());
    const QNSuccess ran =
        RunDA(access, subStorage.get(), preview, GetBaseFlag() == 0 ? 1 : 0, GetRefreshScope(), owner);
    // A discard may end RunDA in failure as well: either way the previous
    // results come back. A run without data empties them, as the user was told.
    if (kept && !kept->IsEmpty() && !QNQpanDescribesOnly(*access) && !QNQpanRunLeftResults(*access)) {
      (void)kept->Restore();
      qpanResource_->UsedColumns().clear();
      qpanResource_->Columns() = std::move(previousColumns);
      return ran.IsFailure() ? ran : QNSuccess::Fail(kQNQpanRunDiscarded);
    }
    if (ran.IsFailure()) return ran;
  }
  if (QNSuccess s = FinishResult(*this, *root, access, owner); s.IsFailure()) return s;
  snapshot.Keep();
  return QNSuccess::Ok();
}

QNSuccess QNQpanDataProvider::RunConverted(QNStorage* storage, QNLDBOwner* owner,
                                           std::shared_ptr<QNStorage> subStorage, QNDataAccess* access) {
  if (!qpanResource_ || !query_) return QNSuccess::Fail(kQNQpanNothingToRun);
  PromptSnapshot snapshot(GetVariablesMember());
  (void)query_->ApplyScope();
  if (QNSuccess s = GenerateSQL(); s.IsFailure()) return s;
  if (QNSuccess s = LoadFromFileDA(access, storage, subStorage, kQNQpanDataAccessType, query_.get(), owner,
                                   oldDataFile_);
      s.IsFailure())
    return s;
  if (!access) return QNSuccess::Fail(kQNQpanNothingToRun);
  if (QNSuccess s = SetUpDataAccess(access); s.IsFailure()) return s;
  _QNGenSelect* root = generator_ ? generator_->GetSelectTree() : nullptr;
  if (!root) return QNSuccess::Fail(kQNQpanNothingToRun);
  (void)SetResultColumnNames(*root, access);
  if (QNSuccess s = FinishResult(*this, *root, access, owner); s.IsFailure()) return s;
  snapshot.Keep();
  return QNSuccess::Ok();
}

namespace {

// Step 7 of a run: the result table of a single select, or the formulas of
// a combined one; the columns described either way.
QNSuccess FinishResult(QNQpanDataProvider& provider, _QNGenSelect& root, QNDataAccess* access, QNLDBOwner* owner) {
  QNQpanResource* resource = provider.GetQpanResource();
  if (!owner || !access || !resource) return QNSuccess::Fail(kQNQpanNothingToRun);
  QNString resourceName;
  (void)provider.GetResourceName(resourceName);
  // Tables are named after the data access that ran, whatever its number.
  const QNString dataAccessName = QNQpanDataAccessName(*access, resourceName + "DAC1");
  const QNString resultTable = dataAccessName + kResultSuffix;
  QNDPColumnList& columns = resource->Columns();
  const QNString previousResult = provider.GetLastResultTable();

  if (root.GetChildCount() == 0) {
    // A previous combined result of this provider goes with its formulas:
    // the local database's own "<name>#0" stands for the one result set.
    if (!previousResult.IsEmpty()) {
      QNStringList intermediates;
      if (QNQpanCollectIntermediates(*owner, previousResult, intermediates).IsSuccess()) {
        QNLDBTable* previous = nullptr;
        QNLDBAttribute* formula = nullptr;
        if (owner->GetTable(previousResult, previous).IsSuccess() && previous &&
            previous->GetAttribute(kQNQpanFormulaAttribute, formula, 0).IsSuccess() && formula)
          (void)owner->RemoveTable(previousResult);
        (void)QNQpanRemoveIntermediates(*owner, intermediates, QNStringList());
      }
    }
    // Leaves of a previous combined run beyond this run's result sets would
    // join "#0", the plain append of every leaf.
    (void)QNQpanRemoveLeafTablesFrom(*owner, dataAccessName, static_cast<int32_t>(access->GetResultCount()) + 1);
    if (QNSuccess s = owner->RegisterName(resultTable); s.IsFailure()) return s;
    if (!columns.empty()) {
      size_t next = 0;
      if (QNSuccess s = provider.FillColumns(root, next, owner); s.IsFailure()) return s;
    }
    provider.SetLastResultTable(resultTable);
    return QNSuccess::Ok();
  }

  QNQpanFormulaNames formulaNames(*owner);
  QNQpanCombineInput input{*owner, columns, dataAccessName,
                           [&provider, owner](_QNGenSelect& leaf, size_t& next) {
                             return provider.FillColumns(leaf, next, owner);
                           },
                           formulaNames};
  if (QNSuccess s = QNQpanCombineResults(root, input, resultTable, previousResult); s.IsFailure()) return s;
  // The new results stand: leaves beyond this run's count are the previous run's.
  (void)QNQpanRemoveLeafTablesFrom(*owner, dataAccessName,
                                   std::max(input.leafCounter, static_cast<int32_t>(access->GetResultCount()) + 1));
  provider.SetLastResultTable(resultTable);
  return QNSuccess::Ok();
}

}  // namespace
