// The query SQL dialog under scripts: edited SQL checked on SQLite and
// PostgreSQL through the real checking connection (kept on OK when valid; a
// message and the dialog open when not; never run for its rows), a new check
// after typing, the combined root read only, the generators handed back
// after regenerate with OK or Cancel, and the saved files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "groundlib/bytestream.h"
#include "qpan/sql_dialog.h"
#include "qpan/sql_dialog_texts.h"
#include "qpan/texts.h"
#include "settingslib/settings.h"
#include "sql_dialog_fixture.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

namespace qpan_sql_dialog {
namespace {

using Step = QNDialogStep;

// Expected texts come from the resources by number, so the tests do not depend on the wording of a
// message.
std::string Text(int32_t number) { return QNResourceString(number).str(); }

// Opened in binary so that line ends arrive unchanged, which the comparison with a text holding
// "\r\n" needs. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The messages the script answered, in order.
std::vector<std::string> Messages(const QNUIScript& script) {
  // The record of what was shown also holds file choosers, so the kind is checked before a text is
  // taken.
  std::vector<std::string> out;
  for (const QNUIRecord& r : script.Shown())
    if (r.kind == QNBoxKind::Message) out.push_back(r.text.str());
  return out;
}

// One error to a line, for the output of a failed expectation. An empty result means the script
// ran as planned.
std::string Errors(const QNUIScript& script) {
  std::string out;
  for (const QNString& e : script.Errors()) out += e.str() + "\n";
  return out;
}

// A statement with the generated one's columns that, run for its rows,
// would return every row (no WHERE line of its own that the old check
// relied on, an OR).
std::string EditedStatement(const std::string& generated, const std::string& condition = "1 = 1 OR 2 = 2") {
  // Taking g.* from the generated statement keeps its columns, so the check of the columns still
  // passes while the text differs. The condition makes the variants distinct: "3 = 3" gives
  // "SELECT g.* FROM (...) g WHERE 3 = 3".
  return "SELECT g.* FROM (" + generated + ") g WHERE " + condition;
}

// Runs each of its tests once per engine. The fixture is a plain class, so its set-up and
// tear-down are called from the GoogleTest hooks here.
class SqlDialogRun : public SqlDialogFixture, public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    SetUpEngine(GetParam(), GetParam() == Engine::Sqlite ? "qpan-sql-dialog-sqlite" : "qpan-sql-dialog-pg");
    // A skip or a fatal failure inside SetUpEngine leaves just that function, so it has to be
    // looked for here. Going on would let MakeQuery use a universe that was not loaded.
    if (IsSkipped() || HasFatalFailure()) return;
    MakeQuery();
  }
  // GoogleTest calls this after a skipped or failed SetUp too; TearDownEngine copes with a
  // universe that was never made.
  void TearDown() override { TearDownEngine(); }

  // A dialog over the panel's generator, with the edit switch on.
  std::unique_ptr<CQPSqlDialog> MakeDialog(int editSwitch = 1) {
    auto dialog = std::make_unique<CQPSqlDialog>(nullptr, &provider_, query_.get(), editSwitch);
    // The address is noted before the move. Afterwards generator_ is null and the dialog owns the
    // generator, so another dialog needs a new MakeQuery or the generator taken back.
    panelGenerator_ = generator_.get();
    dialog->SetGenerator(std::move(generator_));
    return dialog;
  }

  // Kept for comparing addresses, to tell the panel's own generator from one made by Regenerate.
  // It is not dereferenced.
  _QNSqlGenerator* panelGenerator_ = nullptr;
};

// The Check button is not used here: OK with keep SQL on makes the check itself and says nothing
// when it succeeds. Run answers 1 after OK and 2 after Cancel.
TEST_P(SqlDialogRun, ValidEditedSqlIsCheckedWithoutMessageAndKeptOnOk) {
  auto dialog = MakeDialog();
  const std::string edited = EditedStatement(generatedSql_);
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.RunDialog({Step::SetText(CQPSqlDialog::kControlSql, edited), Step::SetCheck(CQPSqlDialog::kControlKeepSql, 1),
                    Step::Click(kQNControlOK)});
  EXPECT_EQ(dialog->Run(), 1);
  EXPECT_TRUE(script.Errors().empty()) << Errors(script);
  EXPECT_TRUE(Messages(script).empty());
  EXPECT_EQ(dialog->KeepSql(), 1);
  std::unique_ptr<_QNSqlGenerator> back = dialog->TakeGenerator();
  // The same generator comes back, now with the edited text in its tree.
  ASSERT_EQ(back.get(), panelGenerator_);
  EXPECT_EQ(back->GetSelectTree()->GetSQL().str(), edited);
}

TEST_P(SqlDialogRun, BadSqlShowsWhyAndKeepsTheDialogOpen) {
  struct Case {
    std::string sql;
    std::string message;  // contained in the message shown
  };
  // Four ways to fail. An unknown table is reported with its name. A statement that is no select
  // is refused, and so is a select with a second statement behind it. "SELECT 1 AS one" is a valid
  // select, but has one column where the generated statement has two.
  const std::vector<Case> cases = {
      {"SELECT a, b FROM qn_no_such_table", "qn_no_such_table"},
      {"DELETE FROM ORDERS", Text(kQNTextSqlCheckRefused)},
      {"SELECT g.* FROM (" + generatedSql_ + ") g; DELETE FROM ORDERS", Text(kQNTextSqlCheckRefused)},
      {"SELECT 1 AS one", Text(kQNTextSqlCheckColumns)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // The dialog of the previous round took the generator along, so each round needs a new one.
    MakeQuery();
    auto dialog = MakeDialog();
    QNUIScript script;
    QNUIScriptScope scope(script);
    // OK fails the check: the message, then the dialog is still there for Cancel.
    script.RunDialog({Step::SetText(CQPSqlDialog::kControlSql, c.sql), Step::SetCheck(CQPSqlDialog::kControlKeepSql, 1),
                      Step::Click(kQNControlOK), Step::Click(kQNControlCancel)});
    script.AnswerMessage(kQNAnswerOK, c.message);
    EXPECT_EQ(dialog->Run(), 2);
    EXPECT_TRUE(script.Errors().empty()) << Errors(script);
    // Nothing left in the script means the Cancel step was played, which it could be only because
    // the failed OK had not closed the dialog.
    EXPECT_EQ(script.Remaining(), 0);
    ASSERT_EQ(Messages(script).size(), 1u);
    EXPECT_EQ(script.Shown()[0].title.str(), Text(kQNTextSqlCheckTitle));
    std::unique_ptr<_QNSqlGenerator> back = dialog->TakeGenerator();
    ASSERT_EQ(back.get(), panelGenerator_);
    // The rejected text was not written into the tree: it still holds the generated statement.
    EXPECT_EQ(back->GetSelectTree()->GetSQL().str(), generatedSql_);
  }
}

TEST_P(SqlDialogRun, TypingAfterACheckNeedsANewCheck) {
  auto dialog = MakeDialog();
  const std::string good = EditedStatement(generatedSql_);
  QNUIScript script;
  QNUIScriptScope scope(script);
  // The first text passes the check, then it is replaced by one with a single column. OK must not
  // rely on the earlier result: it checks again, shows the message about the columns and stays
  // open. With the good text back, the second OK passes without a message, so two messages are
  // answered in all.
  script.RunDialog({Step::SetText(CQPSqlDialog::kControlSql, good), Step::Click(CQPSqlDialog::kControlCheck),
                    Step::SetText(CQPSqlDialog::kControlSql, "SELECT 1 AS one"),
                    Step::SetCheck(CQPSqlDialog::kControlKeepSql, 1), Step::Click(kQNControlOK),
                    Step::SetText(CQPSqlDialog::kControlSql, good), Step::Click(kQNControlOK)});
  script.AnswerMessage(kQNAnswerOK, Text(kQNTextSqlCheckValid));
  script.AnswerMessage(kQNAnswerOK, Text(kQNTextSqlCheckColumns));
  EXPECT_EQ(dialog->Run(), 1);
  EXPECT_TRUE(script.Errors().empty()) << Errors(script);
  // The last OK checked the text again, silently, and kept it.
  EXPECT_EQ(Messages(script).size(), 2u);
  EXPECT_EQ(QNUI::WaitDepth(), 0);
  EXPECT_EQ(dialog->TakeGenerator()->GetSelectTree()->GetSQL().str(), good);
}

// With keep SQL off the typed text is not wanted, so OK neither checks nor stores it. Even "SELECT
// nonsense" closes the dialog without a message.
TEST_P(SqlDialogRun, OkWithoutKeepSqlLeavesTheGeneratedSql) {
  auto dialog = MakeDialog();
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.RunDialog({Step::SetText(CQPSqlDialog::kControlSql, "SELECT nonsense"), Step::Click(kQNControlOK)});
  EXPECT_EQ(dialog->Run(), 1);
  EXPECT_TRUE(Messages(script).empty());
  EXPECT_EQ(dialog->KeepSql(), 0);
  EXPECT_EQ(dialog->TakeGenerator()->GetSelectTree()->GetSQL().str(), generatedSql_);
}

// The query's "Query" stream.
std::vector<uint8_t> QueryBytes(const _QNQuery& query) {
  QNMemoryStream stream;
  stream << query;
  return stream.Bytes();
}

TEST_P(SqlDialogRun, RegenerateThenCancelGivesBackThePanelsGeneratorAsItOpened) {
  const std::vector<uint8_t> before = QueryBytes(*query_);
  ASSERT_FALSE(before.empty());
  auto dialog = MakeDialog();
  QNUIScript script;
  QNUIScriptScope scope(script);
  // The first edit is replaced by the regenerated text, and a second edit with keep SQL on
  // follows. Cancel has to drop all of it, the new generator included, and give back the one the
  // dialog was opened with.
  script.RunDialog({Step::SetText(CQPSqlDialog::kControlSql, EditedStatement(generatedSql_)),
                    Step::Click(CQPSqlDialog::kControlRegenerate), Step::SetCheck(CQPSqlDialog::kControlKeepSql, 1),
                    Step::SetText(CQPSqlDialog::kControlSql, EditedStatement(generatedSql_, "2 = 2")),
                    Step::Click(kQNControlCancel)});
  EXPECT_EQ(dialog->Run(), 2);
  EXPECT_TRUE(script.Errors().empty()) << Errors(script);
  std::unique_ptr<_QNSqlGenerator> back = dialog->TakeGenerator();
  ASSERT_EQ(back.get(), panelGenerator_);
  EXPECT_EQ(back->GetSelectTree()->GetSQL().str(), generatedSql_);
  EXPECT_EQ(dialog->TakeGenerator(), nullptr);  // handed back once
  // Regenerating reads the query but must leave its stored form alone.
  EXPECT_EQ(QueryBytes(*query_), before);
}

TEST_P(SqlDialogRun, RegenerateThenOkHandsBackTheNewGeneratorWithTheKeptSql) {
  auto dialog = MakeDialog();
  const std::string edited = EditedStatement(generatedSql_, "3 = 3");
  QNUIScript script;
  QNUIScriptScope scope(script);
  // Regenerate discards "SELECT typed" and shows generated SQL again, which is why the Check step
  // succeeds. The text typed after that is the one OK keeps, and it goes into the new generator's
  // tree.
  script.RunDialog({Step::SetText(CQPSqlDialog::kControlSql, "SELECT typed"),
                    Step::Click(CQPSqlDialog::kControlRegenerate), Step::Click(CQPSqlDialog::kControlCheck),
                    Step::SetText(CQPSqlDialog::kControlSql, edited), Step::SetCheck(CQPSqlDialog::kControlKeepSql, 1),
                    Step::Click(kQNControlOK)});
  // Regenerate showed the generated SQL again: the check finds it valid.
  script.AnswerMessage(kQNAnswerOK, Text(kQNTextSqlCheckValid));
  EXPECT_EQ(dialog->Run(), 1);
  EXPECT_TRUE(script.Errors().empty()) << Errors(script);
  std::unique_ptr<_QNSqlGenerator> back = dialog->TakeGenerator();
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back.get(), panelGenerator_);  // both lived at once: the addresses differ
  EXPECT_EQ(back->GetSelectTree()->GetSQL().str(), edited);
}

// The engine's name ends the test name, as in
// "Engines/SqlDialogRun.OkWithoutKeepSqlLeavesTheGeneratedSql/Sqlite", so one engine can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Engines, SqlDialogRun, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

// The old check ran a statement without a WHERE line of its own in full. A
// volatile function that logs its calls shows that no row is ever asked for.
TEST(SqlDialogPostgres, TheCheckNeverRunsTheStatementForItsRows) {
  // The fixture is a plain object here and not a base class, so no GoogleTest hook cleans up after
  // it. TearDownEngine is called by hand, on the early exit as well as at the end.
  SqlDialogFixture f;
  f.SetUpEngine(Engine::Postgres, "qpan-sql-dialog-pg-calls");
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) {
    f.TearDownEngine();
    return;
  }
  f.MakeQuery();
  // The helper answers an empty string for a statement without output and "error: ..." for a
  // failed one, so comparing with "" also shows that the statement worked.
  ASSERT_EQ(f.Postgres("CREATE TABLE qn_calls (n INTEGER)"), "");
  // The function leaves a row in qn_calls for a call and returns its argument unchanged, so it can
  // stand in a condition without altering the result.
  ASSERT_EQ(f.Postgres("CREATE FUNCTION qn_logged(v INTEGER) RETURNS INTEGER VOLATILE LANGUAGE plpgsql AS "
                       "$$ BEGIN INSERT INTO qn_calls VALUES (v); RETURN v; END $$"),
            "");
  // qn_logged(1) = 1 holds for any row, so the condition filters nothing out, but it cannot be
  // decided without calling the function.
  const std::string calling = EditedStatement(f.generatedSql_, "qn_logged(1) = 1 OR qn_logged(2) = 2");
  // The statement is run once directly, to show that it does return rows. That run calls the
  // function and fills qn_calls, so the table has to be emptied before the dialog gets the
  // statement.
  ASSERT_EQ(f.Postgres("SELECT COUNT(*) FROM (" + calling + ") s") != "0", true);
  ASSERT_EQ(f.Postgres("DELETE FROM qn_calls"), "");

  CQPSqlDialog dialog(nullptr, &f.provider_, f.query_.get(), 1);
  dialog.SetGenerator(std::move(f.generator_));
  QNUIScript script;
  {
    QNUIScriptScope scope(script);
    // The statement goes through the Check button and then through OK with keep SQL on. The button
    // reports success with a message, while OK adds none, so one answer is enough.
    script.RunDialog({Step::SetText(CQPSqlDialog::kControlSql, calling), Step::Click(CQPSqlDialog::kControlCheck),
                      Step::SetCheck(CQPSqlDialog::kControlKeepSql, 1), Step::Click(kQNControlOK)});
    script.AnswerMessage(kQNAnswerOK, Text(kQNTextSqlCheckValid));
    EXPECT_EQ(dialog.Run(), 1);
  }
  EXPECT_TRUE(script.Errors().empty()) << Errors(script);
  // The log is still empty after the button and OK, whereas the direct run above had to call the
  // function to get its rows.
  EXPECT_EQ(f.Postgres("SELECT COUNT(*) FROM qn_calls"), "0");
  EXPECT_EQ(dialog.TakeGenerator()->GetSelectTree()->GetSQL().str(), calling);
  f.TearDownEngine();
}

// ---- SQLite only: the window's state, combinations, saving ----

class SqlDialogState : public SqlDialogFixture, public testing::Test {
 protected:
  void SetUp() override {
    SetUpEngine(Engine::Sqlite, "qpan-sql-dialog-state");
    // The SQLite branch of SetUpEngine has no skip, so a fatal failure is the one thing to look
    // for.
    if (HasFatalFailure()) return;
    MakeQuery();
  }
  void TearDown() override { TearDownEngine(); }

  // The panel's generator with a UNION of two selects as its tree.
  void MakeUnion() {
    // A combination is a root without a text of its own, with a leaf for each select. The dialog
    // shows this root as a union.
    auto root = std::make_unique<_QNGenSelect>(1, universe_.get(), 1);
    for (const char* sql : {"SELECT 'a' AS x", "SELECT 'b' AS x"}) {
      auto leaf = std::make_unique<_QNGenSelect>(QNString(sql), universe_.get());
      // Each leaf is given its one column by hand, because the statement was written here and not
      // generated.
      leaf->AddColumn(1, 1);
      root->AddChild(std::move(leaf));
    }
    // This replaces the tree that MakeQuery generated. It has to happen before MakeDialog, which
    // moves the generator away and leaves generator_ null.
    generator_->SetTree(std::move(root));
  }

  // Unlike its namesake above, it does not note the generator's address; a test that compares it
  // reads generator_ first.
  std::unique_ptr<CQPSqlDialog> MakeDialog(int editSwitch = 1) {
    auto dialog = std::make_unique<CQPSqlDialog>(nullptr, &provider_, query_.get(), editSwitch);
    dialog->SetGenerator(std::move(generator_));
    return dialog;
  }
};

TEST_F(SqlDialogState, ASingleSelectIsShownEditableWithItsTree) {
  auto dialog = MakeDialog();
  QNDialogState state;
  // Preparing fills the state without playing any step, so the controls can be examined as they
  // stand at opening, with no script.
  ASSERT_TRUE(QNUI::PrepareDialog(*dialog, state));
  EXPECT_EQ(dialog->Title().str(), Text(kQNTextSqlCaption));
  EXPECT_EQ(dialog->TemplateId(), 25014);
  EXPECT_EQ(dialog->HelpContext(), 6456);
  EXPECT_EQ(state.Text(CQPSqlDialog::kControlSql).str(), generatedSql_);
  EXPECT_FALSE(state.Models().FindEdit(CQPSqlDialog::kControlSql)->IsReadOnly());
  for (int id : {CQPSqlDialog::kControlKeepSql, CQPSqlDialog::kControlRegenerate, CQPSqlDialog::kControlCheck,
                 CQPSqlDialog::kControlSave, CQPSqlDialog::kControlHelp})
    EXPECT_TRUE(state.IsEnabled(id)) << id;
  EXPECT_EQ(state.Check(CQPSqlDialog::kControlKeepSql), 0);
  const QNTreeControl* tree = state.Models().FindTree(CQPSqlDialog::kControlTree);
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->Count(), 1);
  EXPECT_EQ(tree->Text(0).str(), Text(kQNTextSqlSingle));
  EXPECT_EQ(tree->Image(0, kQNTreeImageNormal), kQNSqlImageSelect);
  EXPECT_EQ(tree->SelectedNode(), 0);
  ASSERT_NE(tree->ImageList(), nullptr);
  EXPECT_EQ(tree->ImageList()->BitmapId(), kQNSqlDialogBitmap);
  // The generated text counts as valid from the start, before any check has been made.
  EXPECT_EQ(dialog->IsValid(), 1);

  // Without the edit switch the same select is read only.
  MakeQuery();
  // A switch of 0 takes away what changes or checks the SQL. Saving the text stays possible.
  auto viewer = MakeDialog(0);
  QNDialogState viewed;
  ASSERT_TRUE(QNUI::PrepareDialog(*viewer, viewed));
  EXPECT_TRUE(viewed.Models().FindEdit(CQPSqlDialog::kControlSql)->IsReadOnly());
  for (int id : {CQPSqlDialog::kControlKeepSql, CQPSqlDialog::kControlRegenerate, CQPSqlDialog::kControlCheck})
    EXPECT_FALSE(viewed.IsEnabled(id)) << id;
  EXPECT_TRUE(viewed.IsEnabled(CQPSqlDialog::kControlSave));
}

TEST_F(SqlDialogState, ACombinedRootIsReadOnlyAndShowsEachMember) {
  MakeUnion();
  auto dialog = MakeDialog();
  QNDialogState state;
  ASSERT_TRUE(QNUI::PrepareDialog(*dialog, state));
  EXPECT_TRUE(state.Models().FindEdit(CQPSqlDialog::kControlSql)->IsReadOnly());
  for (int id : {CQPSqlDialog::kControlKeepSql, CQPSqlDialog::kControlRegenerate, CQPSqlDialog::kControlCheck})
    EXPECT_FALSE(state.IsEnabled(id)) << id;
  EXPECT_TRUE(state.IsEnabled(CQPSqlDialog::kControlSave));
  const QNTreeControl* tree = state.Models().FindTree(CQPSqlDialog::kControlTree);
  ASSERT_NE(tree, nullptr);
  // Node 0 is the combination, nodes 1 and 2 are its members, numbered from 1 in their texts.
  ASSERT_EQ(tree->Count(), 3);
  EXPECT_EQ(tree->Text(0).str(), Text(kQNTextSqlUnion));
  EXPECT_EQ(tree->Text(1).str(), Text(kQNTextSqlMember) + " 1");
  EXPECT_EQ(tree->Text(2).str(), Text(kQNTextSqlMember) + " 2");
  EXPECT_TRUE(tree->IsExpanded(0));
  EXPECT_EQ(tree->Image(0, kQNTreeImageNormal), kQNSqlImageCombination);
  EXPECT_EQ(tree->Image(0, kQNTreeImageExpanded), kQNSqlImageCombinationOpen);
  EXPECT_EQ(tree->Image(2, kQNTreeImageNormal), kQNSqlImageSelect);
  // The first member is selected and shown; choosing the second shows it.
  EXPECT_EQ(tree->SelectedNode(), 1);
  EXPECT_EQ(state.Text(CQPSqlDialog::kControlSql).str(), "SELECT 'a' AS x");
  // Selecting in the model is followed by the event that a real control would raise, sent by hand:
  // the dialog changes the shown SQL in answer to that event.
  state.Models().Tree(CQPSqlDialog::kControlTree)->Select(2);
  QNDispatchDialogEvent(*dialog, state,
                        {QNDialogEvent::Kind::Select, CQPSqlDialog::kControlTree, kQNNotifyTreeSelect, 2});
  EXPECT_EQ(state.Text(CQPSqlDialog::kControlSql).str(), "SELECT 'b' AS x");
  // The combination node shows no SQL of its own: the text stays.
  state.Models().Tree(CQPSqlDialog::kControlTree)->Select(0);
  QNDispatchDialogEvent(*dialog, state,
                        {QNDialogEvent::Kind::Select, CQPSqlDialog::kControlTree, kQNNotifyTreeSelect, 0});
  EXPECT_EQ(state.Text(CQPSqlDialog::kControlSql).str(), "SELECT 'b' AS x");

  // A script cannot turn keep SQL on or check.
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.RunDialog({Step::SetCheck(CQPSqlDialog::kControlKeepSql, 1), Step::Click(CQPSqlDialog::kControlCheck),
                    Step::Click(kQNControlOK)});
  EXPECT_EQ(dialog->Run(), 1);
  // One error for the attempt to set keep SQL and one for the click on Check, since both controls
  // are disabled. OK is still played and ends the dialog with 1.
  EXPECT_EQ(script.Errors().size(), 2u) << Errors(script);
  EXPECT_EQ(dialog->KeepSql(), 0);
  EXPECT_TRUE(Messages(script).empty());
}

TEST_F(SqlDialogState, TextChangesClearTheValidFlag) {
  auto dialog = MakeDialog();
  QNDialogState state;
  ASSERT_TRUE(QNUI::PrepareDialog(*dialog, state));
  EXPECT_EQ(dialog->IsValid(), 1);
  EXPECT_EQ(dialog->IsEdited(), 0);
  // The text is set in the state first and the change event sent after it. The two flags move in
  // opposite directions: valid goes from 1 to 0, edited from 0 to 1.
  state.SetText(CQPSqlDialog::kControlSql, "SELECT 1");
  QNDispatchDialogEvent(*dialog, state,
                        {QNDialogEvent::Kind::Change, CQPSqlDialog::kControlSql, kQNNotifyEditChange, 0});
  EXPECT_EQ(dialog->IsValid(), 0);
  EXPECT_EQ(dialog->IsEdited(), 1);
}

TEST_F(SqlDialogState, WithoutACheckingConnectionTheCheckSaysSo) {
  universe_->SetCheckConnection(nullptr);
  auto dialog = MakeDialog();
  QNUIScript script;
  QNUIScriptScope scope(script);
  // Both ways to a check meet the missing connection. The Check button gives the first message; OK
  // with keep SQL on and a new text gives the second and leaves the dialog open, so Cancel is
  // needed to end it. SQL that cannot be checked is not kept.
  script.RunDialog({Step::SetCheck(CQPSqlDialog::kControlKeepSql, 1), Step::Click(CQPSqlDialog::kControlCheck),
                    Step::SetText(CQPSqlDialog::kControlSql, "SELECT 1"), Step::Click(kQNControlOK),
                    Step::Click(kQNControlCancel)});
  script.AnswerMessage(kQNAnswerOK, Text(kQNTextSqlCheckNoConnection));
  script.AnswerMessage(kQNAnswerOK, Text(kQNTextSqlCheckNoConnection));
  EXPECT_EQ(dialog->Run(), 2);
  EXPECT_TRUE(script.Errors().empty()) << Errors(script);
  EXPECT_EQ(Messages(script).size(), 2u);
}

// Three things can be missing: the generator, the data provider, or the tree inside the generator.
// In each case Run answers the same code instead of opening.
TEST_F(SqlDialogState, TheDialogDoesNotOpenWithoutWhatItShows) {
  {
    CQPSqlDialog noGenerator(nullptr, &provider_, query_.get(), 1);
    EXPECT_EQ(noGenerator.Run(), kQNDialogNotOpened);
    EXPECT_EQ(noGenerator.TakeGenerator(), nullptr);
  }
  {
    CQPSqlDialog noProvider(nullptr, nullptr, query_.get(), 1);
    noProvider.SetGenerator(std::move(generator_));
    EXPECT_EQ(noProvider.Run(), kQNDialogNotOpened);
    // A dialog that did not open still owns the generator it was given. It is taken back here
    // because the last case uses it again.
    generator_ = noProvider.TakeGenerator();
    ASSERT_NE(generator_, nullptr);
  }
  generator_->SetTree(nullptr);
  auto noTree = MakeDialog();
  EXPECT_EQ(noTree->Run(), kQNDialogNotOpened);
}

TEST_F(SqlDialogState, BatchModeAndTheHeadlessDefaultCancel) {
  _QNSqlGenerator* own = generator_.get();
  auto dialog = MakeDialog();
  // Batch mode is set through a static function and outlives this dialog, so it is turned off
  // again before the next run, which tests the default without a script.
  QNBatchMode::Set(true);
  EXPECT_EQ(dialog->Run(), 2);
  QNBatchMode::Set(false);
  EXPECT_EQ(dialog->Run(), 2);  // no script, no window: the default end
  EXPECT_EQ(QNUI::WaitDepth(), 0);
  std::unique_ptr<_QNSqlGenerator> back = dialog->TakeGenerator();
  // Two cancelled runs of the same dialog have neither replaced the generator nor touched its SQL.
  EXPECT_EQ(back.get(), own);
  EXPECT_EQ(back->GetSelectTree()->GetSQL().str(), generatedSql_);
}

TEST_F(SqlDialogState, AFailedRegenerationKeepsTheShownTree) {
  // The dialog's query has no request left: a new generation has nothing to
  // select, while the panel's generator still holds the tree of before.
  std::unique_ptr<_QNQuery> emptied;
  std::string error;
  ASSERT_TRUE(QNReadQueryJson(kRevenueByCountry, *universe_, emptied, error).IsSuccess()) << error;
  while (emptied->GetRequestCount() > 0) emptied->DeleteRequest(0);
  CQPSqlDialog dialog(nullptr, &provider_, emptied.get(), 1);
  _QNSqlGenerator* own = generator_.get();
  dialog.SetGenerator(std::move(generator_));
  QNDialogState state;
  ASSERT_TRUE(QNUI::PrepareDialog(dialog, state));
  // The address of the shown select is kept for later: finding the same one after the failure
  // proves that the tree was not rebuilt, which an equal text alone would not.
  _QNGenSelect* shown = dialog.TreeList()->SelectOf(0);
  ASSERT_NE(shown, nullptr);
  state.SetText(CQPSqlDialog::kControlSql, "SELECT typed");
  QNUIScript script;
  QNUIScriptScope scope(script);
  // The script has no steps here, because the events are sent by hand. It is needed just to answer
  // the message that the failed generation shows.
  script.AnswerMessage(kQNAnswerOK);
  QNDispatchDialogEvent(dialog, state,
                        {QNDialogEvent::Kind::Click, CQPSqlDialog::kControlRegenerate, kQNNotifyPress, 0});
  ASSERT_EQ(Messages(script).size(), 1u);
  EXPECT_EQ(script.Shown()[0].title.str(), Text(kQNTextGenTitle));
  // Typed text must survive the failure: it may be replaced only once there is a new tree to show.
  EXPECT_EQ(state.Text(CQPSqlDialog::kControlSql).str(), "SELECT typed");
  ASSERT_EQ(state.Models().FindTree(CQPSqlDialog::kControlTree)->Count(), 1);
  EXPECT_EQ(dialog.TreeList()->SelectOf(0), shown);
  QNDispatchDialogEvent(dialog, state, {QNDialogEvent::Kind::Click, kQNControlOK, kQNNotifyPress, 0});
  // Even OK hands back the generator that was put in, since the failed generation left no other to
  // take its place.
  EXPECT_EQ(dialog.TakeGenerator().get(), own);
}

// ---- saving ----

TEST_F(SqlDialogState, SaveWritesTheShownTextAndReplacesAnOldFile) {
  const std::filesystem::path folder = dir_ / "saved";
  std::filesystem::create_directories(folder);
  // The chooser is expected to start in the folder named by this setting, which the check of
  // initialPath below confirms.
  ASSERT_TRUE(QNPrf_GetRootSection().SubSection("Folders").SetString("SqlFiles", folder.string()).IsSuccess());
  const std::filesystem::path file = folder / "query.sql";
  // The old text is longer than the new one, so a save that wrote over it without cutting it off
  // would leave a tail behind. The temporary stream is closed at the end of the statement, before
  // the dialog touches the file.
  std::ofstream(file, std::ios::binary) << "an older and much longer text than the new one, to be replaced whole";
  auto dialog = MakeDialog();
  // A carriage return and a letter outside ASCII: the saved bytes must equal the text exactly,
  // with no line end converted and no character changed.
  const std::string edited = "SELECT 1 AS a,\r\n 2 AS b -- é";
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.RunDialog({Step::SetText(CQPSqlDialog::kControlSql, edited), Step::Click(CQPSqlDialog::kControlSave),
                    Step::Click(kQNControlCancel)});
  // The false stands for a chooser that saves and does not open, matching request.open below.
  script.ChooseFile(false, file.string());
  EXPECT_EQ(dialog->Run(), 2);
  EXPECT_TRUE(script.Errors().empty()) << Errors(script);
  EXPECT_EQ(ReadFile(file), edited);
  ASSERT_GE(script.Shown().size(), 1u);
  const QNFileRequest& request = script.Shown()[0].file;
  EXPECT_FALSE(request.open);
  EXPECT_EQ(request.title.str(), Text(kQNTextSqlSaveTitle));
  EXPECT_EQ(request.filter.str(), Text(kQNTextSqlSaveFilter));
  EXPECT_EQ(request.defaultExtension.str(), "sql");
  EXPECT_EQ(request.initialPath.str(), folder.string());
  // Nothing else is left in the folder.
  int entries = 0;
  // The count would be 2 if the save had left a temporary file beside its target.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(SqlDialogState, SaveOfACombinationWritesEverySelect) {
  MakeUnion();
  auto dialog = MakeDialog();
  const std::filesystem::path file = dir_ / "union.sql";
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.RunDialog({Step::Click(CQPSqlDialog::kControlSave), Step::Click(kQNControlOK)});
  script.ChooseFile(false, file.string());
  EXPECT_EQ(dialog->Run(), 1);
  EXPECT_TRUE(script.Errors().empty()) << Errors(script);
  const std::string text = ReadFile(file);
  // Searching backwards from position 0 can match only at the start, so this tests that the file
  // begins with the heading. The two selects after it must both be there, although the dialog
  // shows just the first.
  EXPECT_EQ(text.rfind("** UNION\n", 0), 0u) << text;
  EXPECT_NE(text.find("SELECT 'a' AS x"), std::string::npos) << text;
  EXPECT_NE(text.find("SELECT 'b' AS x"), std::string::npos) << text;
}

TEST_F(SqlDialogState, AFailedSaveShowsWhyAndKeepsTheOldFile) {
  // A target in a missing folder, and one that is a folder holding a file.
  const std::filesystem::path missing = dir_ / "no-such-folder" / "query.sql";
  // A folder stands where the file should go, so the save cannot replace it. The file inside shows
  // afterwards that the folder was not emptied or removed.
  const std::filesystem::path folderTarget = dir_ / "target.sql";
  std::filesystem::create_directories(folderTarget);
  std::ofstream(folderTarget / "inside.txt", std::ios::binary) << "kept";
  for (const std::filesystem::path& target : {missing, folderTarget}) {
    SCOPED_TRACE(target.string());
    MakeQuery();
    auto dialog = MakeDialog();
    QNUIScript script;
    QNUIScriptScope scope(script);
    script.RunDialog({Step::Click(CQPSqlDialog::kControlSave), Step::Click(kQNControlCancel)});
    script.ChooseFile(false, target.string());
    // The message has to contain the path that could not be written, so the user can tell which
    // target failed.
    script.AnswerMessage(kQNAnswerOK, target.string());
    EXPECT_EQ(dialog->Run(), 2);
    EXPECT_TRUE(script.Errors().empty()) << Errors(script);
    EXPECT_EQ(Messages(script).size(), 1u);
  }
  // The save must report the missing folder and not create it.
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
  EXPECT_EQ(ReadFile(folderTarget / "inside.txt"), "kept");
  int entries = 0;
  // Looks in the folder that holds target.sql, where a half finished save would have left its
  // temporary file.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++entries;
  EXPECT_EQ(entries, 0);
}

TEST_F(SqlDialogState, ACancelledChooserWritesNothing) {
  auto dialog = MakeDialog();
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.RunDialog({Step::Click(CQPSqlDialog::kControlSave), Step::Click(kQNControlCancel)});
  // Cancelling the chooser is no failure: no message follows, and the dialog stays open until its
  // own Cancel.
  script.CancelFile(false);
  EXPECT_EQ(dialog->Run(), 2);
  EXPECT_TRUE(script.Errors().empty()) << Errors(script);
  EXPECT_TRUE(Messages(script).empty());
}

}  // namespace
}  // namespace qpan_sql_dialog
