// SQL generation of the query-technique data provider: the generator it
// keeps or replaces, the statements and prompts collected from the select
// tree, and the message of a failed generation.
#include <vector>

#include "dataprovider/wizardinfo.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "qpan/texts.h"
#include "query/query.h"
#include "query/request.h"
#include "run_steps.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "valuekit/variables.h"
#include "viewkit/ui.h"

namespace {

constexpr const char kStatementSeparator[] = "\r\n";

// The number of levels a select tree may have; the generator builds far fewer.
constexpr int kMaxTreeDepth = 64;

QNSuccess Collect(QNQpanDataProvider& provider, _QNGenSelect& node, int depth);

}  // namespace

QNSuccess QNQpanDataProvider::GenerateSQL() {
  if (!query_ || !qpanResource_) return QNSuccess::Fail(kQNQpanNothingToRun);
  int32_t duplicates = 1;
  (void)GetDuplicateRows(duplicates);
  for (int i = 0; i < query_->GetRequestCount(); ++i)
    if (QNRequest* request = query_->GetRequest(i)) request->SetDuplicatesAllowed(duplicates);

  // SQL entered by hand lives in the generator's tree: keep it.
  if (!generator_ || userSQL_ == 0) {
    generator_ = std::make_unique<_QNSqlGenerator>(query_.get());
    const bool converted = GetMode() == kQNDPModeRead31;
    if (converted) generator_->SetRead31Mode(1);
    if (generator_->Generate(QNChooseContexts, QNConfirmCartesianProduct) == 0) {
      ReportGenerationError(generator_->GetLastError());
      return QNSuccess::Fail(kQNQpanGenerationFailed);
    }
    // Later generations reuse a converted provider's generator; one that
    // failed is not kept, or the next run would find no statements in it.
    if (converted) userSQL_ = 1;
  }

  // The previous statements stay until the new ones are all collected.
  const QNString previousText = qpanResource_->GetQpanSQLText();
  const QNStringList previousStatements = qpanResource_->Statements();
  qpanResource_->SetQpanSQLText(QNString());
  qpanResource_->Statements() = QNStringList();
  if (_QNGenSelect* root = generator_->GetSelectTree()) {
    if (QNSuccess s = CollectStatements(*root); s.IsFailure()) {
      qpanResource_->SetQpanSQLText(previousText);
      qpanResource_->Statements() = previousStatements;
      return s;
    }
  }
  qpanResource_->SetSQLText(qpanResource_->GetQpanSQLText());
  return QNSuccess::Ok();
}

QNSuccess QNQpanDataProvider::CollectStatements(_QNGenSelect& node) { return Collect(*this, node, 0); }

namespace {

QNSuccess CollectLeaf(QNQpanDataProvider& provider, _QNGenSelect& leaf) {
  QNQpanResource* resource = provider.GetQpanResource();
  if (!resource) return QNSuccess::Fail(kQNQpanNothingToRun);
  const QNString sql = leaf.GetSQL();
  if (QNVKVariables* variables = provider.GetVariablesMember()) {
    std::vector<QNString> prompts;
    if (QNSuccess s = variables->ListPrompts(sql, &prompts); s.IsFailure()) return s;
    if (!prompts.empty() && leaf.GetRequest() != nullptr) {
      if (QNSuccess s = QNQpanBindPrompts(*variables, prompts, *leaf.GetRequest(), resource->UniverseRef().GetText());
          s.IsFailure())
        return s;
    }
  }
  resource->Statements().Append(sql);
  QNString text = resource->GetQpanSQLText();
  text += kStatementSeparator;
  text += sql.view();
  resource->SetQpanSQLText(text);
  return QNSuccess::Ok();
}

QNSuccess Collect(QNQpanDataProvider& provider, _QNGenSelect& node, int depth) {
  if (depth > kMaxTreeDepth) return QNSuccess::Fail(kQNQpanNothingToRun);
  if (node.GetChildCount() == 0) return CollectLeaf(provider, node);
  for (int i = 0; i < node.GetChildCount(); ++i) {
    _QNGenSelect* member = node.GetChild(i);
    if (!member) continue;
    if (QNSuccess s = Collect(provider, *member, depth + 1); s.IsFailure()) return s;
  }
  return QNSuccess::Ok();
}

}  // namespace

int32_t QNQpanGenerationErrorText(int16_t errorCode) {
  struct Entry {
    int16_t code;
    int32_t text;
  };
  static constexpr Entry kTexts[] = {
      {kQNGenSynchroInCombination, kQNTextGenSynchroInCombination},
      {kQNGenCorrelatedAlias, kQNTextGenCorrelatedAlias},
      {kQNGenCartesianSubQuery, kQNTextGenCartesianSubQuery},
      {kQNGenNoParameters, kQNTextGenNoParameters},
      {kQNGenNoMemory, kQNTextGenNoMemory},
      {kQNGenMissingConditionSql, kQNTextGenMissingConditionSql},
      {kQNGenBadOuterJoins, kQNTextGenBadOuterJoins},
      {kQNGenMissingTable, kQNTextGenMissingTable},
      {kQNGenMissingObject, kQNTextGenMissingObject},
      {kQNGenCartesianRefused, kQNTextGenCartesianRefused},
      {kQNGenIncompatible, kQNTextGenIncompatible},
      {kQNGenNoTable, kQNTextGenNoTable},
  };
  // The user declined, or chose no context: that needs no message.
  if (errorCode == kQNGenCartesianDeclined || errorCode == kQNGenNoContextChosen) return 0;
  for (const Entry& e : kTexts)
    if (e.code == errorCode) return e.text;
  return kQNTextGenFailed;
}

void QNQpanDataProvider::ReportGenerationError(int16_t errorCode) {
  const int32_t text = QNQpanGenerationErrorText(errorCode);
  if (text == 0 || QNBatchMode::IsOn()) return;
  (void)QNUI::Message(QNResourceString(text).view(), QNResourceString(kQNTextGenTitle).view());
}
