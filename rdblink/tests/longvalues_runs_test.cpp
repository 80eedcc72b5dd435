// The long values of a result set follow the result the owner keeps after a
// run: a run that puts the old results back (the owner refused a result set,
// the user chose to restore) keeps their long values; a run whose results
// stay (success, a failed fetch, the user keeping the rows) replaces them; a
// dropped result takes its long values along; no staging name stays behind,
// and a load removes those a document was saved with.
#include <gtest/gtest.h>

#include <optional>

#include "access_fixture.h"
#include "document_owner.h"
#include "fetchcore/dialogs.h"
#include "rdblink/longvaluename.h"
#include "viewkit/ui.h"

namespace {

std::string Script(const std::string& body) { return "inline:" + body; }

// Hands every call to the fixture's local database, but refuses to define
// the result set named `refused`.
class RefusingOwner : public RdbDocumentOwner {
 public:
  using RdbDocumentOwner::RdbDocumentOwner;
  std::string refused;

  QNSuccess DefineResult(QNDAResultInfo& info) override {
    if (info.resultName.str() == refused) return QNSuccess::Fail();
    return RdbDocumentOwner::DefineResult(info);
  }
};

QNDialogStep Check(int control) {
  QNDialogStep s;
  s.action = QNDialogStep::Action::SetCheck;
  s.control = control;
  s.value = 1;
  return s;
}
QNDialogStep Click(int control) {
  QNDialogStep s;
  s.action = QNDialogStep::Action::Click;
  s.control = control;
  return s;
}

// The first run: two result sets of one statement, each with long values in
// two rows.
constexpr char kOldRun[] =
    "statement\ncolumns ID 4 10 0, NOTE -1 100000 0\nrow 1 | old note 1\nrow 2 | old note 2\n"
    "columns K 4 10 0, MEMO -1 100000 0\nrow 1 | old memo 1\nrow 2 | old memo 2\n";
constexpr char kNewRun[] =
    "statement\ncolumns ID 4 10 0, NOTE -1 100000 0\nrow 1 | new note 1\nrow 2 | new note 2\nrow 3 | new note 3\n"
    "columns K 4 10 0, MEMO -1 100000 0\nrow 1 | new memo 1\n";
// The second result set fails after its first row.
constexpr char kFetchFails[] =
    "statement\ncolumns ID 4 10 0, NOTE -1 100000 0\nrow 1 | new note 1\nrow 2 | new note 2\nrow 3 | new note 3\n"
    "columns K 4 10 0, MEMO -1 100000 0\nrow 1 | new memo 1\nfetch error 77 connection broken\nrow 2 | never\n";

const char* const kNames[] = {"DA#1.NOTE#1", "DA#1.NOTE#2", "DA#1.NOTE#3", "DA#2.MEMO#1", "DA#2.MEMO#2"};

struct RunCase {
  const char* what;
  const char* script;
  std::string refused;             // the result set the owner refuses
  std::vector<QNDialogStep> stop;  // the interrupt dialog's steps (the user cancels at once)
  bool succeeds;
  std::vector<std::string> notes;  // DA#1's NOTE cells after the run
  // By kNames: the value each long value holds after the run, none when it is gone.
  std::vector<std::optional<std::string>> values;
};

class RdbLongValueRunTest : public RdbAccessTest {
 protected:
  // A member, so that it outlives the data access the fixture deletes in TearDown.
  RdbTestReporter reporter;

  void TearDown() override {
    g_rdbReporter = nullptr;
    RdbAccessTest::TearDown();
  }

  void OldRun() {
    Make("Scripted", Script(kOldRun), "exec two_sets");
    ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
    ASSERT_TRUE(HasStorage("DA#2.MEMO#2"));
  }
  void SetScript(const char* script) {
    QNSQLConnection c;
    ASSERT_TRUE(access->GetConnection(c).IsSuccess());
    c.connectString = Script(script);
    ASSERT_TRUE(access->SetConnection(c).IsSuccess());
  }
  std::vector<std::string> Column(const std::string& result, size_t column) {
    std::vector<std::string> cells;
    for (const auto& row : Rows(result)) cells.push_back(row.at(column));
    return cells;
  }
  // Elements of the root whose names are staging names, of any data access.
  std::vector<std::string> StagedLeft() const {
    std::vector<QNVaultEntry> entries;
    std::vector<std::string> staged;
    EXPECT_TRUE(document->Root()->Enumerate(entries).IsSuccess());
    for (const QNVaultEntry& e : entries)
      if (e.name.str().rfind("~stage~", 0) == 0) staged.push_back(e.name.str());
    return staged;
  }
};

using V = std::optional<std::string>;
const V kNone;
const std::vector<V> kOldValues = {"old note 1", "old note 2", kNone, "old memo 1", "old memo 2"};

const RunCase kRunCases[] = {
    {"Success", kNewRun, "", {}, true, {"new note 1", "new note 2", "new note 3"},
     {"new note 1", "new note 2", "new note 3", "new memo 1", kNone}},
    // The second result set cannot be kept: the first is put back as well.
    {"OwnerRefusesTheSecondSet", kNewRun, "DA#2", {}, false, {"old note 1", "old note 2"}, kOldValues},
    // A failed fetch keeps the rows fetched before it, with their long values.
    {"FetchFailsInTheSecondSet", kFetchFails, "", {}, false, {"new note 1", "new note 2", "new note 3"},
     {"new note 1", "new note 2", "new note 3", "new memo 1", kNone}},
    {"CancelAndRestore", kNewRun, "", {Check(1003), Click(1)}, true, {"old note 1", "old note 2"}, kOldValues},
    // The run ends in the first set, whose row fetched when the user stopped
    // is not stored, nor its long value; the second set keeps its old result.
    {"CancelAndKeep", kNewRun, "", {Click(1)}, true, {}, {kNone, kNone, kNone, "old memo 1", "old memo 2"}},
    {"CancelAndDiscard", kNewRun, "", {Check(1002), Click(1)}, true, {},
     {kNone, kNone, kNone, "old memo 1", "old memo 2"}},
};

class RdbLongValueRunCase : public RdbLongValueRunTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RdbLongValueRunCase, TheLongValuesFollowTheResultsTheOwnerKeeps) {
  const RunCase& c = GetParam();
  OldRun();
  RefusingOwner refusing(owner);
  refusing.refused = c.refused;
  ASSERT_TRUE(access->SetOwner(&refusing).IsSuccess());
  SetScript(c.script);
  QNUIScript ui;
  std::optional<QNUIScriptScope> scope;
  if (!c.stop.empty()) {
    // The user cancels after the first row and answers the interrupt dialog.
    g_rdbReporter = &reporter;
    (void)access->CreateStatusReporter(&RdbMakeTestReporter);
    reporter.cancelOnce = true;
    QNBatchMode::Set(false);
    ui.RunDialog(c.stop);
    scope.emplace(ui);
  }
  const QNSuccess s = access->Execute(100, 0);
  QNBatchMode::Set(true);
  scope.reset();
  EXPECT_EQ(s.IsSuccess(), c.succeeds) << s.Code();
  EXPECT_TRUE(ui.Errors().empty()) << ui.Errors()[0].str();
  EXPECT_EQ(ui.Remaining(), 0);
  EXPECT_EQ(Column("DA#1", 1), c.notes);
  for (size_t i = 0; i < std::size(kNames); ++i) {
    SCOPED_TRACE(kNames[i]);
    if (!c.values[i]) {
      EXPECT_FALSE(HasStorage(kNames[i]));
      continue;
    }
    RdbBlob blob;
    ASSERT_TRUE(ReadBlob(kNames[i], blob));
    EXPECT_EQ(blob.value, *c.values[i]);
  }
  EXPECT_EQ(StagedLeft(), std::vector<std::string>{});
  ASSERT_TRUE(access->SetOwner(&owner).IsSuccess());
}

INSTANTIATE_TEST_SUITE_P(Runs, RdbLongValueRunCase, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.what); });

}  // namespace

// A run that fails keeps the old long values as the old results show them,
// and the run after it, which succeeds, replaces them.
TEST_F(RdbLongValueRunTest, AFailedRunThenASuccessfulOne) {
  OldRun();
  RefusingOwner refusing(owner);
  refusing.refused = "DA#2";
  ASSERT_TRUE(access->SetOwner(&refusing).IsSuccess());
  SetScript(kNewRun);
  EXPECT_EQ(access->Execute(100, 0).Code(), kQNDANotStored);
  EXPECT_EQ(Column("DA#2", 1), (std::vector<std::string>{"old memo 1", "old memo 2"}));
  RdbBlob blob;
  ASSERT_TRUE(ReadBlob("DA#2.MEMO#2", blob));
  EXPECT_EQ(blob.value, "old memo 2");

  refusing.refused.clear();
  SetScript(kNewRun);
  ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
  ASSERT_TRUE(ReadBlob("DA#2.MEMO#1", blob));
  EXPECT_EQ(blob.value, "new memo 1");
  EXPECT_FALSE(HasStorage("DA#2.MEMO#2"));
  ASSERT_TRUE(ReadBlob("DA#1.NOTE#3", blob));
  EXPECT_EQ(blob.value, "new note 3");
  EXPECT_EQ(StagedLeft(), std::vector<std::string>{});
  ASSERT_TRUE(access->SetOwner(&owner).IsSuccess());
}

// Staging names a document was saved with go when the data access loads;
// those of other data accesses and the kept long values stay.
TEST_F(RdbLongValueRunTest, ALoadRemovesTheStagedLongValuesOfItsDataAccess) {
  Make("Scripted", Script(kOldRun), "exec two_sets");
  const QNString mine = rdblink::StagedLongValueName("DA", 4);
  const QNString other = rdblink::StagedLongValueName("DB", 4);
  for (const QNString& name : {mine, other, QNString("DA#1.NOTE#1")}) {
    std::shared_ptr<QNStorage> s;
    ASSERT_TRUE(document->Root()->CreateStorage(name.view(), s).IsSuccess()) << name.str();
  }
  SetStoredNames({"DA#1.ID", "DA#1.NOTE"});
  EXPECT_FALSE(HasStorage(mine.str()));
  EXPECT_TRUE(HasStorage(other.str()));
  EXPECT_TRUE(HasStorage("DA#1.NOTE#1"));
}
