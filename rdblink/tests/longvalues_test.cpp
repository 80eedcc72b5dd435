// Long values of the RDBMS data access in a real document storage: the
// "<column>#<row>" sub-storages and their "BLOB" streams, numbered by the
// row of their own result set, none for rows drained past the row limit or
// for values that are null or unavailable, the long text limit, byte
// strings, and the removal of a result's old sub-storages when a run
// replaces it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "access_fixture.h"
#include "columns.h"
#include "errors.h"
#include "groundlib/trace.h"
#include "sqlqn/sqlqn.h"
#include "utilkit/restext.h"

namespace {

std::string Script(const std::string& body) { return "inline:" + body; }
std::string Repeat(const std::string& text, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += text;
  return s;
}

struct ExpectedBlob {
  const char* storage;
  std::string value;
};

class RdbLongValueTest : public RdbAccessTest {
 protected:
  // Runs the SQL and checks the long values kept and those that must not exist.
  void RunAndCheck(const std::string& script, const char* sql, bool split, const std::vector<ExpectedBlob>& present,
                   const std::vector<const char*>& absent) {
    Make("Scripted", Script(script), sql);
    access->SetSplitMode(split ? 1 : 0);
    ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
    for (const ExpectedBlob& e : present) {
      SCOPED_TRACE(e.storage);
      RdbBlob blob;
      ASSERT_TRUE(ReadBlob(e.storage, blob));
      EXPECT_EQ(blob.length, static_cast<int32_t>(e.value.size()));
      EXPECT_EQ(blob.type, kQNSqlLongVarChar);
      EXPECT_EQ(blob.value, e.value);
    }
    for (const char* name : absent) EXPECT_FALSE(HasStorage(name)) << name;
  }
};

TEST_F(RdbLongValueTest, ResultSetsOfOneStatementNumberTheirOwnRows) {
  // Row 2 of the second set is null; a count over the whole run would have
  // named the second set's values #3 to #5.
  RunAndCheck("statement\ncolumns ID 4 10 0, NOTE -1 100000 0\nrow 1 | REPEAT 3000 ab\nrow 2 | short\n"
              "columns K 4 10 0, MEMO -1 100000 0\nrow 7 | REPEAT 2000 xyz\nrow 8 | NULL\nrow 9 | last\n",
              "exec two_sets", false,
              {{"DA#1.NOTE#1", Repeat("ab", 3000)}, {"DA#1.NOTE#2", "short"}, {"DA#2.MEMO#1", Repeat("xyz", 2000)},
               {"DA#2.MEMO#3", "last"}},
              {"DA#1.NOTE#3", "DA#2.MEMO#2", "DA#2.MEMO#4", "DA#2.MEMO#5"});
}

TEST_F(RdbLongValueTest, StatementsOfSplitModeNumberTheirOwnRows) {
  RunAndCheck("statement FROM t\ncolumns NOTE -1 100000 0\nrow one\nrow two\n"
              "statement FROM u\ncolumns NOTE -1 100000 0\nrow REPEAT 1500 q\n",
              "SELECT note FROM t\nSELECT note FROM u", true,
              {{"DA#1.NOTE#1", "one"}, {"DA#1.NOTE#2", "two"}, {"DA#2.NOTE#1", Repeat("q", 1500)}},
              {"DA#1.NOTE#3", "DA#2.NOTE#3"});
}

TEST_F(RdbLongValueTest, CellsHoldTheTextOrThePlaceholderOfTheirRow) {
  Make("Scripted", Script("statement\ncolumns ID 4 10 0, NOTE -1 100000 0, PIC -4 100000 0\n"
                          "row 1 | REPEAT 1200 xy | REPEAT 700 Z\nrow 2 | UNAVAILABLE | NULL\n"),
       "select id, note, pic from t");
  ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
  const auto rows = Rows("DA#1");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], Repeat("xy", 1200));
  EXPECT_EQ(rows[0][2], QNResourceString(rdblink::kQNRdbTextBinaryPlaceholder).str() + "1");
  RdbBlob pic;
  ASSERT_TRUE(ReadBlob("DA#1.PIC#1", pic));
  EXPECT_EQ(pic.type, kQNSqlLongVarBinary);
  EXPECT_EQ(pic.value, Repeat("Z", 700));
  // A value the database could not give and a null keep no stream at all.
  EXPECT_FALSE(HasStorage("DA#1.NOTE#2"));
  EXPECT_FALSE(HasStorage("DA#1.PIC#2"));
}

TEST_F(RdbLongValueTest, TheLongTextLimitCutsTheStoredValue) {
  Make("Scripted", Script("statement\ncolumns NOTE -1 100000 0\nrow REPEAT 5000 a\nrow REPEAT 10 b\n"),
       "select note from t");
  access->SetLongTextLimit(2000);
  ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
  RdbBlob cut, whole;
  ASSERT_TRUE(ReadBlob("DA#1.NOTE#1", cut));
  EXPECT_EQ(cut.length, 2000);
  EXPECT_EQ(cut.value, std::string(2000, 'a'));
  ASSERT_TRUE(ReadBlob("DA#1.NOTE#2", whole));
  EXPECT_EQ(whole.value, std::string(10, 'b'));
  const auto rows = Rows("DA#1");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], std::string(2000, 'a'));
}

TEST_F(RdbLongValueTest, RowsDrainedPastTheRowLimitWriteNoSubStorage) {
  const std::string trace = testing::TempDir() + "rdblink-drain-trace.txt";
  std::remove(trace.c_str());
  QNTrace::SetFile(trace);
  QNTrace::Enable(true);
  // The message comes with the fetch of row 4: the trace shows that the
  // rows past the limit were really fetched.
  Make("Scripted", Script("statement\ncolumns ID 4 10 0, NOTE -1 100000 0\nrow 1 | one\nrow 2 | two\n"
                          "row 3 | three\nfetch info 4711 row four drained\nrow 4 | four\n"),
       "select id, note from t", 2);
  const QNSuccess s = access->Execute(2, 0);
  QNTrace::Enable(false);
  QNTrace::SetFile("");
  ASSERT_TRUE(s.IsSuccess());
  std::ifstream in(trace);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(text.find("row four drained 4711"), std::string::npos) << "rows 3 and 4 were not drained";
  EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"1", "one"}, {"2", "two"}}));
  EXPECT_TRUE(HasStorage("DA#1.NOTE#1"));
  EXPECT_TRUE(HasStorage("DA#1.NOTE#2"));
  EXPECT_FALSE(HasStorage("DA#1.NOTE#3"));
  EXPECT_FALSE(HasStorage("DA#1.NOTE#4"));
}

TEST_F(RdbLongValueTest, AReplacedResultLeavesNoStaleSubStorage) {
  // Storages of other results, and names that only look alike, must survive.
  const char* others[] = {"DA#10.NOTE#2", "OTHER#1.NOTE#2", "DA#1.NOTE#x", "DA#1.NOTE"};
  for (const char* name : others) {
    std::shared_ptr<QNStorage> s;
    ASSERT_TRUE(document->Root()->CreateStorage(name, s).IsSuccess()) << name;
  }
  Make("Scripted", Script("statement\ncolumns NOTE -1 100000 0\nrow first one\nrow first two\nrow first three\n"),
       "select note from t");
  ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
  ASSERT_TRUE(HasStorage("DA#1.NOTE#3"));

  QNSQLConnection c;
  ASSERT_TRUE(access->GetConnection(c).IsSuccess());
  c.connectString = Script("statement\ncolumns NOTE -1 100000 0\nrow second one\n");
  ASSERT_TRUE(access->SetConnection(c).IsSuccess());
  ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
  EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"second one"}}));
  RdbBlob blob;
  ASSERT_TRUE(ReadBlob("DA#1.NOTE#1", blob));
  EXPECT_EQ(blob.value, "second one");
  EXPECT_FALSE(HasStorage("DA#1.NOTE#2"));
  EXPECT_FALSE(HasStorage("DA#1.NOTE#3"));
  for (const char* name : others) EXPECT_TRUE(HasStorage(name)) << name;
}

}  // namespace

// A document that cannot take a long value's bytes (its size limit): the
// value is not available, as when it had nowhere to go, no empty sub-storage
// stays behind, and the values that fit are kept.
TEST_F(RdbLongValueTest, AValueTheDocumentRefusesIsUnavailableAndLeavesNoStorage) {
  QNVaultOptions small;
  small.limits.maxTotalBytes = 2000;
  ASSERT_TRUE(QNVaultDocument::CreateNew(document, small).IsSuccess());
  owner.SetStorage(document->Root().get());
  Make("Scripted", Script("statement\ncolumns ID 4 10 0, NOTE -1 100000 0\nrow 1 | REPEAT 3000 ab\nrow 2 | short\n"),
       "select id, note from t");
  ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
  EXPECT_FALSE(HasStorage("DA#1.NOTE#1"));
  RdbBlob blob;
  ASSERT_TRUE(ReadBlob("DA#1.NOTE#2", blob));
  EXPECT_EQ(blob.value, "short");
  const auto rows = Rows("DA#1");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0][1] == "<null>") << "the refused value is shown as if it were kept: "
                                      << rows[0][1].substr(0, 20) << "...";
  EXPECT_EQ(rows[1][1], "short");
}
