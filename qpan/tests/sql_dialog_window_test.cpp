// The query SQL dialog in a real window, offscreen: what its template shows
// for a single select and for a combination, typing and the keep-SQL box
// reaching the logic, OK checking the typed SQL on SQLite, a failed check's
// message box over the running dialog, and a picture that is not blank.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "qpan/sql_dialog.h"
#include "qpan/sql_dialog_texts.h"
#include "qtview/offscreen.h"
#include "sql_dialog_fixture.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

namespace qpan_sql_dialog {
namespace {

// Expected labels are looked up in the same string resources, so a reworded text does not break
// these tests.
std::string Text(int32_t number) { return QNResourceString(number).str(); }

// A text edit shows lines ending in LF alone.
std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

// QTest types no line break: the statement on one line.
std::string OneLine(std::string text) {
  std::erase(text, '\r');
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

// Each test gets a SQLite engine, a query and a dialog with no parent. The dialog is built without
// a generator, so a test hands one over with SetGenerator before opening it.
class SqlDialogWindow : public SqlDialogFixture, public testing::Test {
 protected:
  void SetUp() override {
    SetUpEngine(Engine::Sqlite, "qpan-sql-dialog-window");
    // A failed ASSERT inside SetUpEngine returns only from that function. Without this test, the
    // query and dialog would be built on a broken engine.
    if (HasFatalFailure()) return;
    MakeQuery();
    dialog_ = std::make_unique<CQPSqlDialog>(nullptr, &provider_, query_.get(), 1);
  }
  void TearDown() override {
    // The dialog was given pointers to the provider and the query, so it goes before the engine is
    // torn down. After an early return from SetUp it is still null, and the reset does nothing.
    dialog_.reset();
    TearDownEngine();
  }

  std::unique_ptr<CQPSqlDialog> dialog_;
};

TEST_F(SqlDialogWindow, ASingleSelectIsShownTypedIntoKeptAndChecked) {
  dialog_->SetGenerator(std::move(generator_));
  // Wrapping the generated statement as a subselect with g.* changes the text but keeps its
  // columns, so the check on OK can still pass.
  const std::string edited = "SELECT g.* FROM (" + OneLine(generatedSql_) + ") g WHERE 1 = 1 OR 2 = 2";
  {
    QNOffscreenDialog window(*dialog_);
    ASSERT_TRUE(window.IsOpen());
    EXPECT_EQ(window.Title().str(), Text(kQNTextSqlCaption));
    EXPECT_EQ(window.WidgetClass(CQPSqlDialog::kControlTree), "QTreeView");
    EXPECT_EQ(window.ItemCount(CQPSqlDialog::kControlTree), 1);
    EXPECT_EQ(window.ItemText(CQPSqlDialog::kControlTree, 0).str(), Text(kQNTextSqlSingle));
    EXPECT_TRUE(window.HasImage(CQPSqlDialog::kControlTree, 0));
    EXPECT_EQ(WithoutCr(window.Text(CQPSqlDialog::kControlSql).str()), WithoutCr(generatedSql_));
    EXPECT_EQ(window.Text(CQPSqlDialog::kControlKeepSql).str(), Text(kQNTextSqlKeep));
    EXPECT_EQ(window.Text(CQPSqlDialog::kControlRegenerate).str(), Text(kQNTextSqlRegenerate));
    for (int id : {CQPSqlDialog::kControlKeepSql, CQPSqlDialog::kControlRegenerate, CQPSqlDialog::kControlCheck,
                   CQPSqlDialog::kControlSave, CQPSqlDialog::kControlHelp, kQNControlOK, kQNControlCancel})
      EXPECT_TRUE(window.IsEnabled(id)) << id;
    // The logic's own showing of the SQL is no user's change.
    EXPECT_EQ(dialog_->IsValid(), 1);

    // The typed text differs from the generated one, so validity drops from 1 to 0 and the edited
    // flag rises.
    ASSERT_TRUE(window.Type(CQPSqlDialog::kControlSql, edited));
    EXPECT_EQ(dialog_->IsValid(), 0);
    EXPECT_EQ(dialog_->IsEdited(), 1);
    ASSERT_TRUE(window.Click(CQPSqlDialog::kControlKeepSql));
    EXPECT_EQ(window.Check(CQPSqlDialog::kControlKeepSql), 1);
    EXPECT_EQ(dialog_->KeepSql(), 1);

    const QNOffscreenPicture picture = window.Judge();
    EXPECT_TRUE(picture.hasContent) << picture.differingFraction;
    const std::filesystem::path png = dir_ / "sql-dialog.png";
    EXPECT_TRUE(window.SavePng(png.string()));
    EXPECT_GT(std::filesystem::file_size(png), 0u);

    // The typed SQL passes the check without a message, and OK keeps it.
    ASSERT_TRUE(window.Click(kQNControlOK));
    EXPECT_TRUE(window.IsEnded());
    EXPECT_EQ(window.EndCode(), kQNControlOK);
  }
  // The tree must now hold the typed statement, not the generated one. The window is already gone
  // here, because its scope has ended.
  EXPECT_EQ(dialog_->TakeGenerator()->GetSelectTree()->GetSQL().str(), edited);
}

TEST_F(SqlDialogWindow, ACombinationIsShownReadOnlyWithItsMembers) {
  auto root = std::make_unique<_QNGenSelect>(2, universe_.get(), 1);
  for (const char* sql : {"SELECT 'a' AS x", "SELECT 'b' AS x"}) {
    auto leaf = std::make_unique<_QNGenSelect>(QNString(sql), universe_.get());
    leaf->AddColumn(1, 1);
    root->AddChild(std::move(leaf));
  }
  // The tree has to be replaced before the generator is moved into the dialog, since generator_ is
  // empty after that.
  generator_->SetTree(std::move(root));
  dialog_->SetGenerator(std::move(generator_));
  QNOffscreenDialog window(*dialog_);
  ASSERT_TRUE(window.IsOpen());
  for (int id : {CQPSqlDialog::kControlKeepSql, CQPSqlDialog::kControlRegenerate, CQPSqlDialog::kControlCheck})
    EXPECT_FALSE(window.IsEnabled(id)) << id;
  EXPECT_TRUE(window.IsEnabled(CQPSqlDialog::kControlSave));
  // ItemCount sees the single top-level item, while TreeNodeCount sees the root and its two
  // leaves, hence 1 and 3.
  EXPECT_EQ(window.ItemCount(CQPSqlDialog::kControlTree), 1);
  EXPECT_EQ(window.ItemText(CQPSqlDialog::kControlTree, 0).str(), Text(kQNTextSqlMinus));
  EXPECT_EQ(window.TreeNodeCount(CQPSqlDialog::kControlTree), 3);
  EXPECT_TRUE(window.IsExpanded(CQPSqlDialog::kControlTree, 0));
  EXPECT_TRUE(window.HasImage(CQPSqlDialog::kControlTree, 0));
  // Nothing has been selected by the test yet, and the first leaf's SQL is shown.
  EXPECT_EQ(window.Text(CQPSqlDialog::kControlSql).str(), "SELECT 'a' AS x");
  // Nodes are numbered through the tree from the root: 0 is the root, 1 the first leaf, 2 the
  // second.
  ASSERT_TRUE(window.Select(CQPSqlDialog::kControlTree, 2));
  EXPECT_EQ(window.Text(CQPSqlDialog::kControlSql).str(), "SELECT 'b' AS x");
  // Read only: typing changes nothing.
  (void)window.Type(CQPSqlDialog::kControlSql, "SELECT typed");
  EXPECT_EQ(window.Text(CQPSqlDialog::kControlSql).str(), "SELECT 'b' AS x");
  EXPECT_EQ(dialog_->IsEdited(), 0);
  EXPECT_TRUE(window.Judge().hasContent);
}

TEST_F(SqlDialogWindow, AFailedCheckOnOkShowsItsMessageOverTheOpenDialog) {
  // The plain pointer is kept only to compare identity once the dialog gives the generator back.
  _QNSqlGenerator* own = generator_.get();
  dialog_->SetGenerator(std::move(generator_));
  bool messageSeen = false;
  bool stayedOpen = false;
  QNString message;
  // Run does not return until the dialog ends, so the handler that drives it has to exist before
  // the call. A failing ASSERT in here leaves only the lambda, not the test.
  QNOffscreenOnModal on([&](QNOffscreenModal& modal) {
    ASSERT_EQ(modal.WindowKind(), QNOffscreenModal::Kind::Dialog);
    QNOffscreenDialog* window = modal.Dialog();
    ASSERT_NE(window, nullptr);
    // The statement itself is valid SQL, so what fails is the check of its columns, as the message
    // compared below confirms.
    ASSERT_TRUE(window->Type(CQPSqlDialog::kControlSql, "SELECT 1 AS one"));
    ASSERT_TRUE(window->Click(CQPSqlDialog::kControlKeepSql));
    {
      // The message box opens inside the click on OK, so its handler must be in place first.
      // Pressing button 0 closes the box and lets that click return.
      QNOffscreenOnModal box([&](QNOffscreenModal& inner) {
        EXPECT_EQ(inner.WindowKind(), QNOffscreenModal::Kind::MessageBox);
        message = inner.Text();
        EXPECT_TRUE(inner.PressButton(0));
      });
      ASSERT_TRUE(window->Click(kQNControlOK));
      messageSeen = box.Seen();
    }
    // This has to be read between the closed message box and the click on Cancel, which ends the
    // dialog and lets Run return.
    stayedOpen = !window->IsEnded();
    EXPECT_TRUE(window->Click(kQNControlCancel));
  });
  EXPECT_EQ(dialog_->Run(), kQNControlCancel);
  EXPECT_TRUE(on.Seen());
  EXPECT_TRUE(messageSeen);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(message.str(), Text(kQNTextSqlCheckColumns));
  // The failed check must not leave a wait level open.
  EXPECT_EQ(QNUI::WaitDepth(), 0);
  // Cancel drops the typed statement even though the keep-SQL box was clicked: the same generator
  // comes back with its generated SQL.
  std::unique_ptr<_QNSqlGenerator> back = dialog_->TakeGenerator();
  EXPECT_EQ(back.get(), own);
  EXPECT_EQ(back->GetSelectTree()->GetSQL().str(), generatedSql_);
}

}  // namespace
}  // namespace qpan_sql_dialog
