// Names of the long values' sub-storages: names the container takes stay as
// documents have always had them; others get a short form that the
// container takes, that no other column shares, and under which a run's
// value is stored, survives a save and is read back whole.
#include "rdblink/longvaluename.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "access_fixture.h"
#include "sqlqn/sqlqn.h"

namespace {

constexpr size_t kMaxNameUnits = 31;

// UTF-16 units of a well-formed UTF-8 text.
size_t Utf16Units(const std::string& text) {
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0u) != 0x80u) ++units;       // a lead byte starts a character
    if ((c & 0xF8u) == 0xF0u) ++units;       // four bytes: a surrogate pair
  }
  return units;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Repeat(const std::string& text, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += text;
  return s;
}

std::string Name(const std::string& column, uint32_t row) { return rdblink::LongValueStorageName(column, row).str(); }

TEST(LongValueName, NamesTheContainerTakesAreKeptAsTheyWere) {
  struct Case {
    std::string column;
    uint32_t row;
    std::string name;
  };
  const Case cases[] = {
      {.column = "DA#1.NOTE", .row = 1, .name = "DA#1.NOTE#1"},
      {.column = "#DP#1DAC1#0.SUM{AMOUNT}", .row = 12, .name = "#DP#1DAC1#0.SUM{AMOUNT}#12"},
      // Exactly 31 units, with the largest row number.
      {.column = "R.ABCDEFGHIJKLMNOPQR", .row = 4294967295u, .name = "R.ABCDEFGHIJKLMNOPQR#4294967295"},
      {.column = std::string(29, 'C'), .row = 9, .name = std::string(29, 'C') + "#9"},
      // 56 bytes but 28 units: the limit counts UTF-16 units, not bytes.
      {.column = Repeat("\xC3\xA9", 28), .row = 1, .name = Repeat("\xC3\xA9", 28) + "#1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(Name(c.column, c.row), c.name);
  }
}

TEST(LongValueName, OtherNamesGetAShortFormTheContainerTakes) {
  const std::string emoji = Repeat("\xF0\x9F\x98\x80", 14);  // 28 units in 56 bytes
  struct Case {
    const char* why;
    std::string column;
    uint32_t row;
  };
  const Case cases[] = {
      {"one unit too long", std::string(30, 'C'), 1},
      {"one unit too long with a wide row", "R." + std::string(20, 'C'), 4294967295u},
      {"200 characters", "DA#1." + std::string(200, 'x'), 7},
      {"the ':' of A/B", "DA#1.A:B", 1},
      {"every refused character", "DA#1.a/b\\c:d!e", 3},
      {"invalid UTF-8", "DA#1.\xFF\xFE", 1},
      {"a cut UTF-8 sequence", "DA#1.abc\xC3", 1},
      {"a NUL", std::string("DA#1.a\0b", 8), 1},
      {"supplementary characters past the limit", "DA#1." + emoji, 1},
      {"multibyte text past the limit", "DA#1." + Repeat("\xE2\x82\xAC", 40), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string name = Name(c.column, c.row);
    const std::string rowPart = "#" + std::to_string(c.row);
    EXPECT_NE(name, c.column + rowPart);
    EXPECT_LE(Utf16Units(name), kMaxNameUnits) << name;
    ASSERT_GT(name.size(), rowPart.size());
    EXPECT_EQ(name.substr(name.size() - rowPart.size()), rowPart) << name;
    EXPECT_EQ(Name(c.column, c.row), name) << "not deterministic";
    // The proof that counts: the container creates it, and finds it again.
    std::unique_ptr<QNVaultDocument> document;
    ASSERT_TRUE(QNVaultDocument::CreateNew(document).IsSuccess());
    std::shared_ptr<QNStorage> made, found;
    ASSERT_TRUE(document->Root()->CreateStorage(name, made).IsSuccess()) << name;
    EXPECT_TRUE(document->Root()->OpenStorage(name, found).IsSuccess()) << name;
  }
}

TEST(LongValueName, TheShortFormKeepsTheStartOfTheNameAndItsFormat) {
  // Pinned: documents are written with this form and readers look values up
  // by it, so the hash and its digits must never change.
  EXPECT_EQ(Name("#DP#1DAC1#0.SUM{ORDER_LINES.AMOUNT}", 5), "#DP#1DAC1#0.SUM{OR~QRHNSJK8FW#5");
  EXPECT_EQ(Name("R.ABCDEFGHIJKLMNOPQRS", 4294967295u), "R.ABCDEFG~TWP5A4SGWC#4294967295");
  // The start takes all the room the row number leaves.
  const std::string name = Name("#DP#1DAC1#0." + std::string(40, 'N'), 7);
  ASSERT_EQ(name.size(), kMaxNameUnits) << name;
  EXPECT_EQ(name.substr(0, 18), "#DP#1DAC1#0." + std::string(6, 'N'));
  EXPECT_EQ(name[18], '~');
  for (char c : name.substr(19, 10))
    EXPECT_NE(std::string_view("0123456789ABCDEFGHJKMNPQRSTVWXYZ").find(c), std::string_view::npos) << name;
  EXPECT_EQ(name.substr(29), "#7");
  // Refused characters keep their place in the start as "_".
  EXPECT_EQ(Name("DA#1.A:B!C/D\\E" + std::string(30, 'z'), 1).substr(0, 14), "DA#1.A_B_C_D_E");
  // A start is cut on whole characters: a euro sign (3 bytes) is never split.
  const std::string cut = Name(Repeat("\xE2\x82\xAC", 40), 1);
  EXPECT_EQ(cut.substr(0, cut.find('~')).size() % 3, 0u) << cut;
}

TEST(LongValueName, NoTwoColumnsOrRowsShareAName) {
  // Long names alike in their first 31 characters and more, or in all but
  // the case of a letter (the container's matching is case-blind), and
  // names that fit beside them.
  const std::string common = "DA#1." + std::string(40, 'S');
  std::vector<std::string> columns = {common + "A", common + "a", common + "B", common,
                                      "DA#1.NOTE", "DA#1.note2", common.substr(0, 25)};
  for (int i = 0; i < 200; ++i) columns.push_back(common + std::to_string(i));
  std::set<std::string> seen;
  for (const std::string& column : columns)
    for (uint32_t row : {1u, 2u, 10u, 11u, 4294967295u}) {
      const std::string name = Name(column, row);
      EXPECT_TRUE(seen.insert(Upper(name)).second) << column << " row " << row << " shares " << name;
    }
}

// Staging names fit the container whatever the data access is called, are
// never taken for a kept long value, and are told apart by data access.
TEST(LongValueName, StagingNamesAreTheirDataAccesssAlone) {
  const std::string longAccess = Repeat("\xE2\x82\xAC", 40);  // 40 euro signs
  for (const std::string& access : {std::string("DA"), longAccess, std::string("A/B:C")}) {
    SCOPED_TRACE(access);
    for (uint32_t sequence : {1u, 4294967295u}) {
      const std::string staged = rdblink::StagedLongValueName(access, sequence).str();
      EXPECT_LE(Utf16Units(staged), kMaxNameUnits) << staged;
      EXPECT_EQ(staged.find_first_of("/\\:!#"), std::string::npos) << staged;
      EXPECT_TRUE(rdblink::IsStagedLongValueOf(staged, access));
      EXPECT_TRUE(rdblink::IsStagedLongValueOf(Upper(staged), access)) << "the container ignores case";
      EXPECT_FALSE(rdblink::IsStagedLongValueOf(staged, access + "x"));
      EXPECT_FALSE(rdblink::IsStagedLongValueOf(staged + "x", access));
      EXPECT_FALSE(rdblink::IsLongValueStorageOf(staged, access + "#1"));
    }
  }
  const std::string staged = rdblink::StagedLongValueName("DA", 7).str();
  EXPECT_NE(staged, rdblink::StagedLongValueName("DA", 8).str());
  EXPECT_FALSE(rdblink::IsStagedLongValueOf(staged.substr(0, staged.size() - 1), "DA")) << "no number";
  EXPECT_FALSE(rdblink::IsStagedLongValueOf(Name("DA#1.NOTE", 7), "DA"));
}

TEST(LongValueName, ALongValueOfAResultIsKnownByItsNameInEitherForm) {
  struct Case {
    std::string entry;
    const char* result;
    bool expected;
  };
  const Case cases[] = {
      {.entry = "DA#1.NOTE#2", .result = "DA#1", .expected = true},
      {.entry = Name("DA#1." + std::string(60, 'L'), 2), .result = "DA#1", .expected = true},
      {.entry = Name("DA#1." + std::string(60, 'L'), 2), .result = "DA#10", .expected = false},
      {.entry = "DA#10.NOTE#2", .result = "DA#1", .expected = false},
      {.entry = "DA#1.NOTE#x", .result = "DA#1", .expected = false},
      {.entry = "DA#1.NOTE#", .result = "DA#1", .expected = false},
      {.entry = "DA#1.NOTE", .result = "DA#1", .expected = false},
      {.entry = "DA#1.", .result = "DA#1", .expected = false},
      {.entry = "DA#1#2", .result = "DA#1", .expected = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry + " of " + c.result);
    EXPECT_EQ(rdblink::IsLongValueStorageOf(c.entry, c.result), c.expected);
  }
}

// A run of the data access over long columns with long names, in a real
// document that is saved and opened again before the values are read back.
class RdbLongNameTest : public RdbAccessTest {
 protected:
  void Run(const std::string& script, const char* sql) {
    Make("Scripted", "inline:" + script, sql);
    ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(document->SaveToBytes(bytes).IsSuccess());
    std::unique_ptr<QNVaultDocument> reopened;
    ASSERT_TRUE(QNVaultDocument::OpenBytes(bytes, reopened).IsSuccess());
    document = std::move(reopened);
  }
};

TEST_F(RdbLongNameTest, LongValuesOfLongNamedColumnsAreStoredAndReadBack) {
  const std::string fits(24, 'F');             // "DA#1." + 24 + "#1": 31 units
  const std::string justOver(25, 'G');          // 32 units
  const std::string n31(31, 'H'), n32(32, 'J'), n200(200, 'K');
  const std::string twinA = std::string(31, 'T') + "_A", twinB = std::string(31, 'T') + "_B";
  const std::string expression = "SUM(ORDER_LINES.AMOUNT)+SUM(ORDER_LINES.TAX)";
  const std::vector<std::string> described = {fits, justOver, n31, n32, n200, twinA, twinB, expression};
  std::string script = "statement\ncolumns ";
  for (size_t i = 0; i < described.size(); ++i) script += (i ? ", " : "") + described[i] + " -1 100000 0";
  std::vector<std::vector<std::string>> values(2);
  for (size_t row = 0; row < values.size(); ++row) {
    script += "\nrow ";
    for (size_t i = 0; i < described.size(); ++i) {
      // Distinct per column and row, and longer than one read chunk.
      values[row].push_back("v" + std::to_string(row + 1) + "c" + std::to_string(i) + std::string(1500, static_cast<char>('a' + i)));
      script += (i ? " | " : "") + values[row].back();
    }
  }
  Run(script + "\n", "select * from t");

  const std::vector<std::string> owned = ColumnNames("DA#1");
  ASSERT_EQ(owned.size(), described.size());
  EXPECT_EQ(owned.back(), "DA#1.SUM{ORDER_LINES.AMOUNT}+SUM{ORDER_LINES.TAX}");
  const auto rows = Rows("DA#1");
  ASSERT_EQ(rows.size(), values.size());
  std::set<std::string> names;
  for (size_t row = 0; row < values.size(); ++row)
    for (size_t i = 0; i < owned.size(); ++i) {
      SCOPED_TRACE(owned[i] + " row " + std::to_string(row + 1));
      // The cell holds the text: a value with nowhere to go would be "<null>".
      EXPECT_EQ(rows[row][i], values[row][i]);
      const std::string name = Name(owned[i], static_cast<uint32_t>(row + 1));
      EXPECT_TRUE(names.insert(Upper(name)).second) << name;
      RdbBlob blob;
      ASSERT_TRUE(ReadBlob(name, blob));
      EXPECT_EQ(blob.type, kQNSqlLongVarChar);
      EXPECT_EQ(blob.length, static_cast<int32_t>(values[row][i].size()));
      EXPECT_EQ(blob.value, values[row][i]);
    }
  // The name that fits is the one documents have always had.
  EXPECT_TRUE(HasStorage("DA#1." + fits + "#1"));
  EXPECT_TRUE(HasStorage("DA#1." + fits + "#2"));
}

TEST_F(RdbLongNameTest, AReplacedResultLeavesNoStaleShortNamedStorage) {
  const std::string column = std::string(40, 'Q');
  Make("Scripted", "inline:statement\ncolumns " + column + " -1 100000 0\nrow one\nrow two\nrow three\n",
       "select q from t");
  ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
  const std::string owned = "DA#1." + column;
  ASSERT_TRUE(HasStorage(Name(owned, 3)));
  // Another result's long value of the same column name must stay.
  std::shared_ptr<QNStorage> other;
  ASSERT_TRUE(document->Root()->CreateStorage(Name("DA#2." + column, 1), other).IsSuccess());

  QNSQLConnection c;
  ASSERT_TRUE(access->GetConnection(c).IsSuccess());
  c.connectString = "inline:statement\ncolumns " + column + " -1 100000 0\nrow again\n";
  ASSERT_TRUE(access->SetConnection(c).IsSuccess());
  ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
  RdbBlob blob;
  ASSERT_TRUE(ReadBlob(Name(owned, 1), blob));
  EXPECT_EQ(blob.value, "again");
  EXPECT_FALSE(HasStorage(Name(owned, 2)));
  EXPECT_FALSE(HasStorage(Name(owned, 3)));
  EXPECT_TRUE(HasStorage(Name("DA#2." + column, 1)));
}

}  // namespace
