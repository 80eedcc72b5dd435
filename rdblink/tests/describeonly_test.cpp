// Runs with the retrieve-data flag off: the result sets are described from
// the stored column names without touching the database, and nothing is
// left behind; checking statements then gives unanswered prompts an empty
// answer. Also the box that reports stored names that do not fit the
// columns a real run describes.
#include <gtest/gtest.h>

#include "access_fixture.h"
#include "document_owner.h"
#include "errors.h"
#include "utilkit/restext.h"
#include "valuekit/variables.h"
#include "viewkit/ui.h"

namespace {

std::string Script(const std::string& body) { return "inline:" + body; }

// An owner that records the result sets described to it and hands
// everything on to a local database.
class RecordingOwner final : public RdbDocumentOwner {
 public:
  using RdbDocumentOwner::RdbDocumentOwner;

  struct Described {
    std::string result;
    std::vector<std::string> columns;
    std::vector<int32_t> types;
  };
  std::vector<Described> described;

  QNSuccess DefineResult(QNDAResultInfo& info) override {
    Described d{info.resultName.str(), {}, {}};
    for (int32_t i = 0; i < info.columnCount; ++i) {
      d.columns.push_back(info.columns[i].name.str());
      d.types.push_back(info.columns[i].type);
    }
    described.push_back(std::move(d));
    return RdbDocumentOwner::DefineResult(info);
  }
};

class RdbDescribeOnlyTest : public RdbAccessTest {
 protected:
  // A data access whose connection must never be used: connecting fails.
  QNSQLDataAccessImpl& MakeDescribeOnly(const char* sql, const std::vector<const char*>& stored) {
    Make("Scripted", Script("connect error 1 the database must not be reached\n"), sql);
    if (!stored.empty()) SetStoredNames(stored);
    (void)access->SetOwner(&recording);
    access->SetRetrieveData(0);
    return *access;
  }

  RecordingOwner recording{owner};
};

TEST_F(RdbDescribeOnlyTest, ResultSetsAreDescribedFromTheStoredNamesWithoutTheDatabase) {
  struct Case {
    const char* name;
    const char* sql;
    bool split;
    uint32_t maxRows;
    std::vector<const char*> stored;
    std::vector<RecordingOwner::Described> described;
  };
  const Case cases[] = {
      {"one statement", "select a, b from t", false, 10, {"X", "Y", ""}, {{"DA#1", {"DA#1.X", "DA#1.Y"}, {6, 6}}}},
      // A run without a row limit fetches nothing either.
      {"no row limit", "select a, b from t", false, 0, {"X", "Y", ""}, {{"DA#1", {"DA#1.X", "DA#1.Y"}, {6, 6}}}},
      {"a pass per statement", "SELECT a, b FROM t\nSELECT c FROM u", true, 10, {"X", "Y", "", "SUM(Z)", ""},
       {{"DA#1", {"DA#1.X", "DA#1.Y"}, {6, 6}}, {"DA#2", {"DA#2.SUM{Z}"}, {6}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording.described.clear();
    MakeDescribeOnly(c.sql, c.stored);
    access->SetSplitMode(c.split ? 1 : 0);
    const QNSuccess s = access->Execute(c.maxRows, 0);
    EXPECT_TRUE(s.IsSuccess()) << s.Code();
    ASSERT_EQ(recording.described.size(), c.described.size());
    for (size_t i = 0; i < c.described.size(); ++i) {
      EXPECT_EQ(recording.described[i].result, c.described[i].result);
      EXPECT_EQ(recording.described[i].columns, c.described[i].columns);
      EXPECT_EQ(recording.described[i].types, c.described[i].types);
    }
    EXPECT_FALSE(access->HasMiddlewareObjects());
    // A describe-only run leaves no result set behind.
    for (const auto& d : c.described) {
      QNLDBTable* table = nullptr;
      EXPECT_TRUE(owner.GetTable(QNString(d.result), table).IsFailure() || !table) << d.result;
    }
  }
}

TEST_F(RdbDescribeOnlyTest, MissingStoredNamesOfAResultSet) {
  struct Case {
    const char* name;
    std::vector<const char*> stored;
    bool ok;
    size_t described;
  };
  const Case cases[] = {
      // Nothing stored: nothing to describe, and still no database.
      {"none stored", {}, true, 0},
      // Names without their closing entry are not found.
      {"unterminated", {"X", "Y"}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording.described.clear();
    MakeDescribeOnly("select a, b from t", c.stored);
    const QNSuccess s = access->Execute(10, 0);
    EXPECT_EQ(s.IsSuccess(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(s.Code(), kQNDANoMoreResults);
    }
    size_t withColumns = 0;
    for (const auto& d : recording.described) withColumns += d.columns.empty() ? 0 : 1;
    EXPECT_EQ(withColumns, c.described);
    EXPECT_FALSE(access->HasMiddlewareObjects());
  }
  // A second statement whose names were never stored fails its pass.
  recording.described.clear();
  MakeDescribeOnly("SELECT a FROM t\nSELECT b FROM u", {"X", ""});
  access->SetSplitMode(1);
  EXPECT_EQ(access->Execute(10, 0).Code(), kQNDANoMoreResults);
  ASSERT_FALSE(recording.described.empty());
  EXPECT_EQ(recording.described[0].columns, (std::vector<std::string>{"DA#1.X"}));
}

TEST_F(RdbDescribeOnlyTest, CheckingGivesUnansweredPromptsAnEmptyAnswer) {
  MakeDescribeOnly("select a from t", {});
  QNVKVariables variables;
  ASSERT_TRUE(variables.ListPrompts(QNString("@variable('Kept')")).IsSuccess());
  ASSERT_TRUE(variables.SetAnswer("Kept", {QNString("k")}).IsSuccess());
  access->SetVariables(&variables);
  QNBatchMode::Set(false);
  QNUIScript script;  // nothing may be shown
  QNUIScriptScope scope(script);
  EXPECT_TRUE(
      access->RunStatements(QNString("select a from t where x = @variable('Asked') and y = @variable('Kept')"), 1, 1)
          .IsSuccess());
  QNString asked("x"), kept;
  ASSERT_TRUE(variables.GetAnswerText("Asked", asked).IsSuccess());
  EXPECT_TRUE(asked.IsEmpty());
  ASSERT_TRUE(variables.GetAnswerText("Kept", kept).IsSuccess());
  EXPECT_EQ(kept, "k");
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_FALSE(access->HasMiddlewareObjects());
}

TEST_F(RdbDescribeOnlyTest, StoredNamesThatDoNotFitTheColumnsAreReportedOnce) {
  struct Case {
    std::vector<const char*> stored;
    const char* counts;  // the two numbers of the message
  };
  const Case cases[] = {
      {{"X", ""}, "returns 2 columns, but 1 column names"},
      {{"X", "Y", "Z", ""}, "returns 2 columns, but 3 column names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts);
    Make("Scripted", Script("statement\ncolumns A 4 10 0, B 4 10 0\nrow 1 | 2\n"), "select a, b from t");
    SetStoredNames(c.stored);
    QNBatchMode::Set(false);
    QNUIScript script;
    script.AnswerMessage(kQNAnswerOK, c.counts);
    QNUIScriptScope scope(script);
    EXPECT_EQ(access->Execute(10, 0).Code(), kQNDAAlreadyReported);
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_TRUE(script.Errors().empty()) << script.Errors().front().str();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, QNResourceFormat(rdblink::kQNRdbTextColumnMismatch, 2,
                                                       static_cast<int>(c.stored.size()) - 1));
    // Nothing of the misfit result was stored.
    EXPECT_TRUE(Rows("DA#1").empty());
    QNBatchMode::Set(true);
  }
}

}  // namespace
