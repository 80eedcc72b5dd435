// Result-set and column names on the scripted middleware layer: "<name>#n"
// per result set, unique and cleaned column names, empty names, cells the
// source marks null or unavailable, and failures of further result sets.
#include <gtest/gtest.h>

#include "fixture.h"
#include "utilkit/batchmode.h"

namespace {

// The script text itself is the source, so no file is needed. The outer vector of passes holds one
// entry per pass, the inner one the statements that pass runs. The packet size stays at the
// fixture's default.
QNTestSqlAccess Scripted(const std::string& script, std::vector<std::vector<std::string>> passes) {
  return QNTestSqlAccess("Scripted", "inline:" + script, std::move(passes));
}

}  // namespace

TEST(FetchNames, ResultSetsAndColumnsAreNamedUniquelyAndCleaned) {
  QNBatchModeScope batch(true);
  // A single statement answers with two result sets, since the second columns line starts another
  // one. The bare "statement" line names no text and is matched by the SQL below.
  QNTestSqlAccess da = Scripted(
      "statement\n"
      "columns A 4 10 0, B 12 10 0, A 4 10 0\n"
      "row 1 | x | 2\n"
      "columns (x) 4 10 0, [y] 4 10 0, a/b 4 10 0, () 4 10 0, (A) 4 10 0, A 4 10 0\n"
      "row 1 | 2 | 3 | 4 | 5 | 6\n",
      {{"select everything"}});
  QNSpyOwner owner;
  da.SetName("rs");
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  ASSERT_TRUE(da.Execute(100, 0).IsSuccess()) << da.lastError;

  EXPECT_EQ(da.GetResultCount(), 2u);
  QNString name;
  // Index 2 equals the result count: one past the last set gives the bare name without a number,
  // not a failure.
  const char* expectedSets[] = {"rs#1", "rs#2", "rs"};
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(da.GetResultName(name, i).IsSuccess());
    EXPECT_EQ(name, expectedSets[i]);
  }
  QNLDBTable* first = nullptr;
  QNLDBTable* second = nullptr;
  ASSERT_TRUE(owner.doc.GetTable("rs#1", first).IsSuccess());
  ASSERT_TRUE(owner.doc.GetTable("rs#2", second).IsSuccess());
  // Only names that occur twice get a number, counted among the duplicates and not by position, so
  // the third column is A#2 while B stays plain. In the second set "()" has nothing left after
  // cleaning and takes its 1-based position, Column 4.
  EXPECT_EQ(ColumnNames(*first), (std::vector<std::string>{"rs#1.A#1", "rs#1.B", "rs#1.A#2"}));
  // "(A)" and "A" are one name once cleaned, so both get a number.
  EXPECT_EQ(ColumnNames(*second), (std::vector<std::string>{"rs#2.x", "rs#2.y", "rs#2.ab", "rs#2.Column 4",
                                                             "rs#2.A#1", "rs#2.A#2"}));
  EXPECT_EQ(RowsOf(*first), (std::vector<std::string>{"1|x|2"}));
  EXPECT_EQ(RowsOf(*second), (std::vector<std::string>{"1|2|3|4|5|6"}));
  uint32_t rows = 0;
  da.GetRowCount(rows);
  // The count runs over both result sets, one row each.
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(da.IsPartial(), 0);
  // Types come from the driver: integers and texts.
  EXPECT_EQ(first->GetColumn(0)->GetValueType(), 0);
  // B is the one column scripted with type 12 instead of 4, so it alone has to come out with
  // another value type.
  EXPECT_EQ(first->GetColumn(1)->GetValueType(), 6);
}

TEST(FetchNames, QuotesAndControlCharactersAreCleanedSoTheResultIsStored) {
  QNBatchModeScope batch(true);
  QNTestSqlAccess da = Scripted("statement\ncolumns it's 4 10 0, \"q\" 4 10 0, '' 4 10 0\nrow 1 | 2 | 3\n",
                                {{"select"}});
  QNSpyOwner owner;
  da.SetName("q");
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  ASSERT_TRUE(da.Execute(10, 0).IsSuccess()) << da.lastError;
  QNLDBTable* t = nullptr;
  ASSERT_TRUE(owner.doc.GetTable("q#1", t).IsSuccess());
  // Quotes are removed wherever they stand, also inside a name. The third name consists of quotes
  // only, so it falls back to its position.
  EXPECT_EQ(ColumnNames(*t), (std::vector<std::string>{"q#1.its", "q#1.q", "q#1.Column 3"}));
  EXPECT_EQ(RowsOf(*t), (std::vector<std::string>{"1|2|3"}));
}

TEST(FetchNames, NullAndUnavailableCellsReachTheOwner) {
  QNBatchModeScope batch(true);
  QNTestSqlAccess da = Scripted("statement\ncolumns N 12 10 0, V 4 10 0\nrow a | 1\nrow NULL | UNAVAILABLE\nrow c | NULL\n",
                                {{"select"}});
  QNSpyOwner owner;
  da.SetName("cells");
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  ASSERT_TRUE(da.Execute(0, 0).IsSuccess());
  QNLDBTable* t = nullptr;
  ASSERT_TRUE(owner.doc.GetTable("cells#1", t).IsSuccess());
  // max rows 0 without configuration: every row fetched, none stored.
  EXPECT_EQ(t->GetRowCount(), 0u);
  ASSERT_TRUE(da.Execute(10, 0).IsSuccess());
  // The table is looked up again because the second run defines its result anew; the pointer from
  // the first run must not be used here.
  ASSERT_TRUE(owner.doc.GetTable("cells#1", t).IsSuccess());
  // RowsOf writes ~ for a null and ? for an unavailable cell, so the two marks have to stay
  // distinct on the way to the owner.
  EXPECT_EQ(RowsOf(*t), (std::vector<std::string>{"a|1", "~|?", "c|~"}));
}

TEST(FetchNames, AFailingFurtherResultSetFailsTheRun) {
  QNBatchModeScope batch(true);
  QNTestSqlAccess da = Scripted(
      "statement first\ncolumns A 4 10 0\nrow 1\n"
      "statement second\nexecute error 942 table or view does not exist\n",
      {{"select first", "select second"}});
  QNSpyOwner owner;
  da.SetName("f");
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  const QNSuccess s = da.Execute(10, 0);
  EXPECT_TRUE(s.IsFailure());
  // The code names the kind of failure; the driver's own text is found only in lastError.
  EXPECT_EQ(s.Code(), kQNDAStatementFailed);
  EXPECT_NE(da.lastError.find("table or view does not exist"), std::string::npos);
  // The first result set is there; the failed one left no name behind.
  EXPECT_EQ(da.GetResultCount(), 1u);
  EXPECT_EQ(RowCountOf(owner, "f#1"), 1);
}

TEST(FetchNames, AnEarlierRunsRecordDoesNotRecodeALaterFailure) {
  QNBatchModeScope batch(true);
  QNTestSqlAccess da = Scripted("statement good\ncolumns A 4 10 0\nrow 1\n", {{"select good"}});
  QNSpyOwner owner;
  da.SetName("g");
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  ASSERT_TRUE(da.Execute(10, 0).IsSuccess());
  // The next run's statement does not match the script: its prepare fails.
  da.SetPasses({{"select bad"}});
  const QNSuccess s = da.Execute(10, 0);
  EXPECT_TRUE(s.IsFailure());
  EXPECT_EQ(s.Code(), kQNDAStatementFailed);
  // The count belongs to the latest run and starts again from 0, while the table in the owner's
  // document outlives it.
  EXPECT_EQ(da.GetResultCount(), 0u);
  EXPECT_EQ(RowCountOf(owner, "g#1"), 1);  // the earlier result is untouched
}

TEST(FetchNames, AStatementWithoutColumnsIsReportedAndStillRuns) {
  // Batch mode is not switched on here, so the messages are really asked and the script answers
  // them in this order.
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.AnswerMessage(kQNAnswerOK, "no columns");
  script.AnswerMessage(kQNAnswerOK, "no rows");
  QNTestSqlAccess da = Scripted("statement\n", {{"update something"}});
  QNSpyOwner owner;
  da.SetName("nc");
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  EXPECT_TRUE(da.Execute(10, 0).IsSuccess()) << da.lastError;
  // 0 means that the set exists without rows; a missing set would give -1.
  EXPECT_EQ(RowCountOf(owner, "nc#1"), 0);
  EXPECT_EQ(script.Remaining(), 0);
  // The streamed text is evaluated only when the check fails, so element 0 is never read from an
  // empty list.
  EXPECT_TRUE(script.Errors().empty()) << script.Errors()[0].str();
}

TEST(FetchNames, NullCellsAreMarkedInTheirOwnResultSet) {
  // The cells of a later result set, or of a later pass, are marked at their
  // own rows, not at rows counted over the whole run.
  QNBatchModeScope batch(true);
  const std::string file = NumberedRows("nullsets", 14);
  for (const bool passes : {false, true}) {
    SCOPED_TRACE(passes ? "one result set per pass" : "two result sets of one pass");
    // The first set's 3 rows shift any count kept over the whole run: the nulls at rows 7 and 14
    // of the second set would be marked at 10 and 17, the latter past its end. With packets of 5
    // rows they also arrive in the second and third packet, not the first.
    const std::vector<std::string> sql = {"SELECT id FROM t WHERE id <= 3", "SELECT id, name FROM t WHERE id <= 14"};
    std::vector<std::vector<std::string>> run = passes ? std::vector<std::vector<std::string>>{{sql[0]}, {sql[1]}}
                                                       : std::vector<std::vector<std::string>>{sql};
    QNTestSqlAccess da("SQLite", file, run, 5);
    da.SetName("N");
    QNSpyOwner owner;
    ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
    ASSERT_TRUE(da.Execute(100, 0).IsSuccess()) << da.lastError;
    QNLDBTable* t = nullptr;
    // Result sets are numbered on across passes, so the second one is N#2 in both shapes.
    ASSERT_TRUE(owner.doc.GetTable("N#2", t).IsSuccess());
    std::vector<std::string> expected;
    for (int i = 1; i <= 14; ++i) expected.push_back(std::to_string(i) + "|" + (i % 7 ? "name " + std::to_string(i) : "~"));
    EXPECT_EQ(RowsOf(*t), expected);
  }
}
