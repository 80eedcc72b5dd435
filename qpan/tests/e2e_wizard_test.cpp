// The complex-condition wizard end to end: a condition whose operand the
// wizard turns into an aggregate correlated with a result object, run on the
// sample database of each engine, answers the rows of the same question
// written by hand.
#include <algorithm>
#include <variant>

#include "e2e_fixture.h"
#include "qpan/condition_wizard.h"
#include "qpan/resource.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "querymodel/codes.h"
#include "universe/universe.h"
#include "utilkit/batchmode.h"
#include "viewkit/controls.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

using namespace qpan_e2e;

namespace {

// Products dearer than an unconditional floor, with their category.
constexpr char kDearProducts[] = R"({"name": "Dear products", "requests": [{
  "results": [{"class": "Products", "object": "Product"}, {"class": "Products", "object": "Unit Price"},
              {"class": "Products", "object": "Category"}],
  "conditions": [{"class": "Products", "object": "Unit Price", "operator": "STRICT_SUP", "values": ["0"]}]}]})";
// The wizard's question by hand: dearer than the average of their category.
constexpr char kAboveCategoryAverageSql[] =
    "SELECT P.PRODUCT_NAME, P.UNIT_PRICE, C.CATEGORY_NAME FROM PRODUCTS P, CATEGORIES C "
    "WHERE P.CATEGORY_ID = C.CATEGORY_ID AND P.UNIT_PRICE > (SELECT AVG(P2.UNIT_PRICE) "
    "FROM PRODUCTS P2, CATEGORIES C2 WHERE P2.CATEGORY_ID = C2.CATEGORY_ID AND C2.CATEGORY_NAME = C.CATEGORY_NAME)";
constexpr int kAveragePosition = 0;

QNDPParameterList CreationWithoutPanel() {
  return QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 0};
}

// The node of the named object in the tree the wizard's page shows.
int WizardNode(QNUniverse& universe, const QNIntArray* candidates, const char* name) {
  QNDialogState state;
  state.AddControl(kQPWizardTree, QNControlKind::Tree);
  WIZCOTreeList list(&state, &universe, 0, candidates);
  if (list.CreateControl(kQPWizardTree, candidates != nullptr ? 1 : 0, 1) == 0) return -1;
  list.Refill(-1);
  const QNTreeControl& tree = *list.Tree();
  for (int node = 0; node < tree.Count(); ++node)
    if (tree.Text(node) == name && list.GetNodeType(node) == kQNItemObject) return node;
  return -1;
}

class QpanWizardEndToEnd : public QpanEndToEnd {
 protected:
  static std::vector<std::string> Sorted(std::vector<std::string> rows) {
    for (std::string& row : rows) row = Canonical(row);
    std::sort(rows.begin(), rows.end());
    return rows;
  }
};

TEST_P(QpanWizardEndToEnd, ACorrelatedAverageBuiltByTheWizardRunsAsWrittenByHand) {
  std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
  ASSERT_NE(provider, nullptr);
  QNDPWizardInfo record(kQNQpanComponentKey);
  record.parameters = CreationWithoutPanel();
  ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
  ASSERT_TRUE(SetQueryJson(*provider, kDearProducts));
  QNUniverse& universe = *provider->GetUniverse();
  auto* request = dynamic_cast<_QNRequest*>(provider->GetQuery()->GetRequest(0));
  ASSERT_NE(request, nullptr);
  QNReqCondition* condition = request->GetConditionPart()->GetCondition(0, kQNConditionsSaved);
  ASSERT_NE(condition, nullptr);

  // The panel hands the wizard the request's result objects.
  QNIntArray results;
  for (const char* name : {"Product", "Unit Price", "Category"})
    results.Append(universe.GetDictionary()->FindObjectId("Products", name));
  const int unitPrice = WizardNode(universe, nullptr, "Unit Price");
  const int category = WizardNode(universe, &results, "Category");
  ASSERT_GE(unitPrice, 0);
  ASSERT_GE(category, 0);
  QNUIScript script;
  script.RunDialog({QNDialogStep::Select(kQPWizardTree, unitPrice), QNWizardStep::Next(),
                    QNDialogStep::Select(kQPWizardTree, kAveragePosition), QNWizardStep::Next(),
                    QNWizardStep::Next(),  // not per objects
                    QNDialogStep::Click(kQPWizardRadioSecond), QNDialogStep::Select(kQPWizardTree, category),
                    QNWizardStep::Next(), QNWizardStep::Finish()});
  {
    QNBatchModeScope interactive(false);  // the fixture runs in batch mode: here a user answers
    QNUIScriptScope scope(script);
    CQPComplexConditionWizard wizard(&universe, condition, 0, &results, "Complex Condition Wizard");
    const int result = wizard.Run();
    for (const QNString& error : script.Errors()) ADD_FAILURE() << error.str();
    ASSERT_EQ(result, kQNWizardFinished);
  }
  ASSERT_EQ(condition->GetOperandType(0), 11);  // average
  // The generator writes the wizard's quantifier (ALL or ANY) before every
  // aggregate sub-query, and SQLite has no quantified comparison.
  if (GetParam() == Engine::Sqlite) GTEST_SKIP() << "SQLite cannot run a comparison with ALL or ANY";

  const QNSuccess run = provider->EditAndRun();
  const std::string sql = provider->GetQpanResource()->GetQpanSQLText().str();
  ASSERT_TRUE(run.IsSuccess()) << run.Code() << "\n" << sql;
  EXPECT_NE(sql.find("avg( "), std::string::npos) << sql;
  EXPECT_NE(sql.find("SubAlias__"), std::string::npos) << sql;
  const std::vector<std::string> expected = Sorted(DatabaseRows(kAboveCategoryAverageSql));
  ASSERT_FALSE(expected.empty()) << "some products cost more than their category's average";
  ASSERT_LT(expected.size(), Sorted(DatabaseRows("SELECT PRODUCT_NAME FROM PRODUCTS")).size());
  EXPECT_EQ(Sorted(LdbRows(*ldb_, provider->GetLastResultTable().str())), expected) << sql;
}

INSTANTIATE_TEST_SUITE_P(Engines, QpanWizardEndToEnd, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Sqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

}  // namespace
