// ShowListOfValues on a stored query-technique provider and a real
// database: the scope chosen in the dialog is stored and the query runs
// again; Cancel, batch mode and a failed run followed by Cancel each end the
// loop with failure and leave the stored "Query" stream as it was.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "provsignal/controlmessage.h"
#include "qpan/scope_dialog.h"
#include "query/query.h"
#include "streams.h"
#include "utilkit/batchmode.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

using namespace qpan_e2e;

namespace {

// The fixture creates a query on Country and an order count in a real database, saves it and
// reopens the document. Each test then loads a provider, lets a script play the user in the scope
// dialog and calls ShowListOfValues. The stored "Query" bytes are read before and after, which
// shows whether a chosen scope was kept. Batch mode has to be switched off for a dialog to appear,
// and the suite runs once per database engine.
constexpr int32_t kCountryObject = 301;
constexpr int32_t kRegionObject = 302;
constexpr int32_t kOrderCountObject = 803;
constexpr char kOrdersTable[] = "ORDERS";
constexpr char kMovedOrdersTable[] = "ORDERS_ELSEWHERE";

// Finds the node of an object by its text when the dialog opens.
// (The fixture runs in batch mode; the tests that show dialogs leave it.)
class FindingDialog : public QNScopeDialog {
 public:
  FindingDialog(_QNQuery* query, const char* text) : QNScopeDialog(query, nullptr, nullptr), text_(text) {}
  bool OnInit(QNDialogState& state) override {
    // The base class has to run first, since the tree searched below is looked up in the state it
    // prepares.
    if (!QNScopeDialog::OnInit(state)) return false;
    const QNTreeControl* tree = state.Models().FindTree(kControlTree);
    // The kind is checked as well as the text, so a node of another kind with the same label is
    // not taken. Without a break, the last match wins.
    for (int node = 0; tree != nullptr && node < tree->Count(); ++node)
      if (tree->Text(node) == text_ && KindOf(*tree, node) == ItemKind::Object) found_ = node;
    return true;
  }
  [[nodiscard]] int Found() const { return found_; }

 private:
  // Only the pointer is kept, so the text has to outlive the dialog; the caller passes a literal.
  const char* text_;
  // The value -1 means not found, which the test rules out before it uses the number as a node.
  int found_ = -1;
};

class ScopeRunEndToEnd : public QpanEndToEnd {
 protected:
  void SetUp() override {
    QpanEndToEnd::SetUp();
    // A fatal failure or a skip in the base SetUp returns only from that function, so it has to be
    // checked here before its members are used.
    if (HasFatalFailure() || IsSkipped()) return;
    {
      // The inner block destroys the provider before the document it works on is saved and closed.
      std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
      ASSERT_NE(provider, nullptr);
      provider->SetCreationParameters(
          QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 0});
      // Region is left out of the query on purpose, so that marking it in the dialog is a real
      // change of scope.
      const QNSuccess created =
          provider->CreateFromObjects(dpStorage_.get(), ldb_.get(), {kCountryObject, kOrderCountObject});
      ASSERT_TRUE(created.IsSuccess()) << created.Code();
    }
    SaveAndClose();
    ASSERT_NO_FATAL_FAILURE(Reopen());
  }

  // Problems are reported with EXPECT because the function returns a value; on a failed read the
  // caller may get an empty vector.
  std::vector<uint8_t> StoredQuery() {
    std::vector<uint8_t> bytes;
    bool present = false;
    EXPECT_TRUE(QNQpanReadStream(*dpStorage_, "Query", bytes, present).IsSuccess());
    EXPECT_TRUE(present);
    return bytes;
  }

  // The node of Region in the dialog the stored query opens.
  int RegionNode() {
    // This uses a provider of its own and ends with Cancel, so looking up the node leaves the
    // stored query alone.
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgLoad);
    EXPECT_NE(provider, nullptr);
    if (provider == nullptr) return -1;
    const QNSuccess opened = provider->Open(dpStorage_.get(), 0, nullptr);
    EXPECT_TRUE(opened.IsSuccess()) << opened.Code();
    if (opened.IsFailure()) return -1;
    FindingDialog dialog(provider->GetQpanQuery(), "Region");
    QNUIScript script;
    script.RunDialog({QNDialogStep::Click(kQNControlCancel)});
    QNUIScriptScope scope(script);
    // The fixture's batch mode would suppress the dialog, and OnInit would then never search the
    // tree.
    QNBatchModeScope interactive(false);
    EXPECT_EQ(dialog.Run(), kQNControlCancel);
    return dialog.Found();
  }
};

}  // namespace

TEST_P(ScopeRunEndToEnd, OKStoresTheChosenScopeAndRunsTheQueryAgain) {
  // The number found in one dialog is used in another. This works because both are opened from the
  // same stored query.
  const int region = RegionNode();
  ASSERT_GE(region, 0);
  const std::vector<uint8_t> before = StoredQuery();
  std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgLoad);
  ASSERT_NE(provider, nullptr);
  QNUIScript script;
  script.RunDialog({QNDialogStep::ToggleMark(QNScopeDialog::kControlTree, region), QNDialogStep::Click(kQNControlOK)},
                   "Scope");
  QNSuccess shown;
  // The depth is compared after the call, to show that each wait state begun during the run was
  // also ended.
  const int waitDepth = QNUI::WaitDepth();
  {
    QNUIScriptScope scope(script);
    QNBatchModeScope interactive(false);
    shown = provider->ShowListOfValues(dpStorage_.get(), ldb_.get(), nullptr, nullptr);
  }
  EXPECT_TRUE(shown.IsSuccess()) << shown.Code();
  EXPECT_EQ(QNUI::WaitDepth(), waitDepth);
  for (const QNString& error : script.Errors()) ADD_FAILURE() << error.c_str();
  // Nothing may be left over in the script, which shows that the dialog really appeared and used
  // its steps.
  EXPECT_EQ(script.Remaining(), 0);

  _QNQuery* query = provider->GetQpanQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->IsCustomScope(), 1);
  EXPECT_TRUE(query->GetScopeObjects()->Contains(kRegionObject));
  EXPECT_FALSE(provider->GetLastResultTable().IsEmpty());
  EXPECT_FALSE(LdbRows(*ldb_, provider->GetLastResultTable().str()).empty());
  // The stored query holds the new scope.
  const std::vector<uint8_t> after = StoredQuery();
  // A difference alone would accept any change, so the bytes are also decoded into a fresh query,
  // where Region has to be in the scope.
  EXPECT_NE(after, before);
  _QNQuery reread;
  ASSERT_TRUE(QNQpanDecodeQuery(after, reread).IsSuccess());
  EXPECT_TRUE(reread.GetScopeObjects()->Contains(kRegionObject));
  EXPECT_EQ(reread.IsCustomScope(), 1);
}

TEST_P(ScopeRunEndToEnd, EveryEndOfTheDialogButOKEndsTheLoopWithNothingSaved) {
  struct Case {
    const char* what;
    bool batch;
    bool scripted;
    bool failingRun;
    // The number of entries is also the number of dialogs expected on screen, so an empty list
    // means that none may appear.
    std::vector<std::vector<QNDialogStep>> dialogs;  // one per dialog the script answers
  };
  const Case cases[] = {
      {"Cancel", false, true, false, {{QNDialogStep::Click(kQNControlCancel)}}},
      {"batch mode: no dialog, its default end", true, true, false, {}},
      {"no script and no window: the headless default end", false, false, false, {}},
      {"a failed run shows the dialog again, then Cancel", false, true, true,
       {{QNDialogStep::Click(kQNControlOK)}, {QNDialogStep::Click(kQNControlCancel)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bytes are read anew for each case, so every comparison covers that case alone.
    const std::vector<uint8_t> before = StoredQuery();
    // Renaming the table makes the query fail in the database while the stored document stays
    // intact. The first dialog's OK then leads to a failed run, and the second dialog is
    // cancelled.
    if (c.failingRun) DatabaseExec(std::string("ALTER TABLE ") + kOrdersTable + " RENAME TO " + kMovedOrdersTable);
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgLoad);
    ASSERT_NE(provider, nullptr);
    QNUIScript script;
    for (const std::vector<QNDialogStep>& steps : c.dialogs) script.RunDialog(steps, "Scope");
    QNSuccess shown;
    {
      // The scope is optional because one case has to run with no script installed at all.
      std::optional<QNUIScriptScope> scope;
      if (c.scripted) scope.emplace(script);
      QNBatchModeScope batch(c.batch);
      shown = provider->ShowListOfValues(dpStorage_.get(), ldb_.get(), nullptr, nullptr);
    }
    // The table gets its name back before the checks, so the next case and the next test find the
    // database as it was.
    if (c.failingRun) DatabaseExec(std::string("ALTER TABLE ") + kMovedOrdersTable + " RENAME TO " + kOrdersTable);
    EXPECT_TRUE(shown.IsFailure());
    EXPECT_EQ(script.Remaining(), 0);
    size_t dialogsShown = 0;
    // Only dialogs are counted; a box of another kind, such as a message, would not disturb the
    // number.
    for (const QNUIRecord& record : script.Shown()) dialogsShown += record.kind == QNBoxKind::Dialog ? 1 : 0;
    EXPECT_EQ(dialogsShown, c.dialogs.size());
    // This matters most for the failed run: OK was pressed there, yet the stored query has to be
    // the old one.
    EXPECT_EQ(StoredQuery(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ScopeRunEndToEnd, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           // GoogleTest needs a unique name for each parameter. Every engine other
                           // than Sqlite is named "Postgres" here, so a third engine would need a
                           // branch of its own.
                           return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
                         });
