// The query panel end to end on a real database: a scripted user builds,
// from an empty query, a union of two requests in the panel itself (objects
// dragged from the tree into the result objects and the conditions,
// operators and operand kinds chosen in the lists, values typed in place),
// and runs it. The rows the provider fetched equal those of the same query
// written by hand, on SQLite and PostgreSQL; the provider's query is the
// one the panel committed.
#include <algorithm>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "provsignal/controlmessage.h"
#include "qpan/panel_list_codes.h"
#include "qpan/query_frame.h"
#include "qpan/query_panel.h"
#include "qpan/query_panes.h"
#include "qpan/resource.h"
#include "query/query.h"
#include "query/request.h"
#include "utilkit/batchmode.h"
#include "utilkit/regional_settings.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

using namespace qpan_e2e;

namespace {

// The user of this panel holds every right.
class GrantingOwner : public QNBusClient {
 public:
  explicit GrantingOwner(QNBusClient* above) : QNBusClient(above, /*kind: the default panel*/ 1) {}
  int IsRightGranted(int32_t) override { return 1; }
};

// The two values of the BETWEEN condition and the two lines of the IN_LIST one.
constexpr char kLowPrice[] = "20";
constexpr char kHighPrice[] = "60";
constexpr char kFirstLine[] = "Footwear";
constexpr char kSecondLine[] = "Home";

// The union written by hand: products priced between the bounds, and the
// products of the two lines.
std::string HandWrittenUnion() {
  return std::string("SELECT PRODUCT_NAME FROM PRODUCTS WHERE UNIT_PRICE BETWEEN ") + kLowPrice + " AND " +
         kHighPrice +
         " UNION SELECT PRODUCTS.PRODUCT_NAME FROM PRODUCTS, PRODUCT_LINES"
         " WHERE PRODUCTS.LINE_ID = PRODUCT_LINES.LINE_ID AND PRODUCT_LINES.LINE_NAME IN ('" +
         kFirstLine + "', '" + kSecondLine + "')";
}

QNString OperatorLabel(int32_t code) { return QNResourceFormat(QNOperatorLabelText(code)); }
QNString OperandLabel(int32_t code) { return QNResourceFormat(QNOperandLabelText(code)); }

// The steps that choose an entry of the editor's list by its label and
// activate it, as a user's click and Enter do.
void Choose(std::vector<QNDialogStep>& steps, const QNString& label) {
  steps.push_back(QNDialogStep::SelectPath(kQNEditorListControl, label.view()));
  steps.push_back(QNDialogStep::Activate(kQNEditorListControl));
}

// An object of the tree dragged onto a place of the panes.
void DragObject(std::vector<QNDialogStep>& steps, std::string_view path, QNPanePlace to) {
  steps.push_back(QNDialogStep::SelectPath(kQNEditorListControl, path));
  steps.push_back(QNDialogStep::PaneDrop(QNPanePlace::Tree(), to));
}

// A typed constant for the condition's operand being edited: its kind
// chosen, then the value typed into the in-place editor (the next
// expectation of the script).
void TypedConstant(std::vector<QNDialogStep>& steps) {
  Choose(steps, OperandLabel(kQNListOperandConstant));
}

class QpanQueryPanelEndToEnd : public QpanEndToEnd {
 protected:
  void SetUp() override {
    QpanEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    previous_ = QNRegisterQueryPanel();
    registered_ = true;
  }
  void TearDown() override {
    if (registered_) (void)QNRegisterQpanPanelFactory(std::move(previous_));
    QpanEndToEnd::TearDown();
  }

  // A provider of the granting owner, prepared to open the panel on a new query.
  std::unique_ptr<QNQpanDataProvider> PreparedProvider() {
    QNDPControlMessage message(&user_);
    message.SetTarget(kQNQpanComponentKey);
    message.SetCode(kQNMsgCreate);
    EXPECT_TRUE(message.Send().IsSuccess());
    std::unique_ptr<QNQpanDataProvider> provider(dynamic_cast<QNQpanDataProvider*>(message.GetDataProvider()));
    if (provider == nullptr) return nullptr;
    QNDPWizardInfo record(kQNQpanComponentKey);
    record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 1};
    EXPECT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
    return provider;
  }

  GrantingOwner user_{&owner_};
  QNQpanPanelFactory previous_;
  bool registered_ = false;
};

}  // namespace

TEST_P(QpanQueryPanelEndToEnd, AUnionBuiltInThePanelFetchesTheRowsOfTheSameQueryWrittenByHand) {
  const std::vector<std::string> expected = [&] {
    std::vector<std::string> rows = DatabaseRows(HandWrittenUnion());
    std::sort(rows.begin(), rows.end());
    return rows;
  }();
  ASSERT_GE(expected.size(), 2u) << "the sample holds products of both kinds";

  std::vector<QNDialogStep> steps;
  // Request 1: the products priced between the two bounds.
  DragObject(steps, "Products\\Product", QNPanePlace::Item(kQNResultPaneId, -1));
  DragObject(steps, "Products\\Product\\Unit Price", QNPanePlace::Item(kQNConditionPaneId, -1));
  Choose(steps, OperatorLabel(kQNListOperatorBetween));
  TypedConstant(steps);  // the low bound, typed in place
  // The second operand is clicked, its kind chosen and its value typed.
  steps.push_back(QNDialogStep::PaneClick(QNPanePlace::Item(kQNConditionPaneId, 0, kQNPartOperand, 1)));
  TypedConstant(steps);
  // Request 2, combined by UNION, starts with the first one's result objects.
  steps.push_back(QNDialogStep::Click(kQNCmdNewRequest));
  DragObject(steps, "Products\\Line", QNPanePlace::Item(kQNConditionPaneId, -1));
  Choose(steps, OperatorLabel(kQNListOperatorInList));
  TypedConstant(steps);  // both lines in one text, cut at the list separator
  steps.push_back(QNDialogStep::Click(kQNCmdRun));

  QNUIScript script;
  script.RunDialog(std::move(steps));
  for (const std::string& value : {std::string(kLowPrice), std::string(kHighPrice),
                                  std::string(kFirstLine) + QNLocale::ListSeparator().str() + kSecondLine})
    script.EditInPlace({QNInPlaceStep::Type(value), QNInPlaceStep::Key(QNInPlaceStep::Action::Enter)});

  std::unique_ptr<QNQpanDataProvider> provider = PreparedProvider();
  ASSERT_NE(provider, nullptr);
  QNSuccess ran;
  {
    QNBatchModeScope interactive(false);
    QNUIScriptScope scope(script);
    ran = provider->EditAndRun();
  }
  for (const QNString& error : script.Errors()) ADD_FAILURE() << error.c_str();
  EXPECT_EQ(script.Remaining(), 0);
  ASSERT_TRUE(ran.IsSuccess()) << ran.Code();
  EXPECT_EQ(provider->GetBaseFlag(), 0) << "closed by its run command";

  // The committed query: two requests, the second combined by UNION.
  _QNQuery* query = provider->GetQpanQuery();
  ASSERT_NE(query, nullptr);
  ASSERT_EQ(query->GetRequestCount(), 2);
  EXPECT_EQ(query->RequestAt(1)->GetCombineOperator(), 1);

  // The conditions as typed: BETWEEN on its two bounds, IN on both lines.
  ASSERT_NE(provider->GetQpanResource(), nullptr);
  ASSERT_EQ(provider->GetQpanResource()->Statements().Count(), 1) << "the database combines the requests itself";
  const std::string sql = provider->GetQpanResource()->Statements().At(0).str();
  EXPECT_NE(sql.find(std::string("BETWEEN  ") + kLowPrice + " AND " + kHighPrice), std::string::npos) << sql;
  EXPECT_NE(sql.find(std::string("IN  ('") + kFirstLine + "', '" + kSecondLine + "')"), std::string::npos) << sql;
  EXPECT_NE(sql.find("UNION"), std::string::npos) << sql;

  std::vector<std::string> rows = LdbRows(*ldb_, provider->GetLastResultTable().str());
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(Engines, QpanQueryPanelEndToEnd, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
                         });
