// The RDBMS data access into a real local database over every middleware
// layer that reaches a real database: every type with its nulls across
// several packets, a row limit that makes the result partial, a
// describe-only run, an error with the layer's native code, and long
// values kept in "BLOB" sub-storages where the layer describes them as
// long. What a layer really does differently is in one table below.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "access_fixture.h"
#include "sqlqn/sqlqn.h"
#include "settingslib/settings.h"
#include "testkit/layers.h"
#include "testkit/temp_dir.h"
#include "viewkit/ui.h"

namespace {

// Rows per packet the engine is held to, below the tables' row counts.
constexpr const char* kPacketRows = "40";
constexpr int kPacket = 40;
constexpr int kTypeRows = 100;

// A reporter that records the row count the engine shows after each packet.
class PacketReporter : public QNAppDAStatus {
 public:
  std::vector<int32_t> rows;
  void SetMinMaxTime(int32_t, int32_t) override {}
  void SetMinMaxRows(int32_t, int32_t) override {}
  void SetCurrentState(tagQNDAState) override {}
  void SetCurrentTime(int32_t) override {}
  void SetCurrentRow(int32_t r) override { rows.push_back(r); }
  void SetEndingRowTime(int32_t, int32_t) override {}
  QNBool IsCancelled() override { return QNToBool(false); }
  void Delete() override {}  // owned by the test
};

PacketReporter* g_packetReporter = nullptr;
QNAppDAStatus* MakePacketReporter() { return g_packetReporter; }

class RdbOverLayers : public RdbAccessTest, public ::testing::WithParamInterface<QNTestLayer> {
 protected:
  void SetUp() override {
    RdbAccessTest::SetUp();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string why;
    bool required = false;
    if (!QNTestLayerTarget(GetParam(), test, target, why, required)) {
      if (required) FAIL() << why;
      GTEST_SKIP() << why;
    }
    // Settings of the test's own: packets smaller than the tables.
    if (const char* old = std::getenv("QN_CONFIG_DIR")) savedConfig = old;
    std::string folder = "rdblink-layers-" + test + "-" + GetParam().label;
    for (char& c : folder)
      if (c == '/') c = '-';
    setenv("QN_CONFIG_DIR", QNTestTempDir(folder).c_str(), 1);
    ASSERT_TRUE(QNPrf_GetRootSection().SubSection("Fetch").SetString("PacketRows", kPacketRows).IsSuccess());
    // On the shared server each test and layer has tables of its own.
    char tag[24];
    std::snprintf(tag, sizeof tag, "_%08zx", std::hash<std::string>{}(test) & 0xffffffffu);
    suffix = GetParam().database == QNTestDatabase::Postgres ? std::string("_") + GetParam().label + tag : "";
    g_packetReporter = &reporter;
  }
  void TearDown() override {
    g_packetReporter = nullptr;
    RdbAccessTest::TearDown();
    if (!dropped.empty()) {
      std::string error;
      EXPECT_TRUE(QNTestLayerExec(GetParam(), target, dropped, error)) << error;
    }
    if (savedConfig)
      setenv("QN_CONFIG_DIR", savedConfig->c_str(), 1);
    else
      unsetenv("QN_CONFIG_DIR");
  }

  // The table's name for this test and layer; created by `statements`
  // (which name it "{t}"), dropped after the test on the server.
  std::string Table(const std::string& base, const std::vector<std::string>& statements) {
    const std::string name = base + suffix;
    std::vector<std::string> run = {"DROP TABLE IF EXISTS " + name};
    for (std::string s : statements) {
      for (size_t at; (at = s.find("{t}")) != std::string::npos;) s.replace(at, 3, name);
      run.push_back(s);
    }
    std::string error;
    EXPECT_TRUE(QNTestLayerExec(GetParam(), target, run, error)) << error;
    if (GetParam().database == QNTestDatabase::Postgres) dropped.push_back("DROP TABLE IF EXISTS " + name);
    return name;
  }

  QNSQLDataAccessImpl& MakeOnLayer(const std::string& sql, uint32_t maxRows = 1000) {
    QNSQLDataAccessImpl& da = Make(GetParam().layer, target.withCredentials, sql, maxRows);
    EXPECT_EQ(da.CreateStatusReporter(&MakePacketReporter), &reporter);
    return da;
  }

  QNTestTarget target;
  std::string suffix;
  std::vector<std::string> dropped;
  std::optional<std::string> savedConfig;
  PacketReporter reporter;
};

// What differs between the layers, keyed by the parameter's label.
struct LayerDialect {
  const char* label;
  int32_t native;     // the native code of a server error
  const char* text;   // a part of the message of a missing table
  // Whether a result is read to its end past the row limit; one that is
  // not cannot tell a limit of exactly the rows there are from a larger
  // result, and calls it partial.
  bool drains;
};

const LayerDialect kDialects[] = {
    {"SQLite", 1, "no such table: qn_no_such_table", false},
    {"OdbcPostgres", 1, "relation \"qn_no_such_table\" does not exist", true},
    {"OdbcSqlite", 1, "[SQLite]no such table: qn_no_such_table", true},
    {"PostgreSQL", 0, "relation \"qn_no_such_table\" does not exist", true},
};

const LayerDialect& DialectOf(const QNTestLayer& layer) {
  for (const LayerDialect& d : kDialects)
    if (std::string(d.label) == layer.label) return d;
  ADD_FAILURE() << "no dialect for the layer " << layer.label;
  return kDialects[0];
}

// Literals both databases read alike; every seventh row has a null ratio,
// name, day and flag.
std::string TypesRows(int rows) {
  std::string sql = "INSERT INTO {t} VALUES ";
  char row[320];
  for (int i = 1; i <= rows; ++i) {
    const bool null = i % 7 == 0;
    std::snprintf(row, sizeof row, "%s(%d, %d, %lld, %d.%02d, %s, %g, %s, %s, '10:%02d:%02d', '2023-01-01 10:00:%02d', %s)",
                  i == 1 ? "" : ", ", i, i % 300, i * 10000000000LL, i / 4, i % 4 * 25,
                  null ? "NULL" : std::to_string(i * 0.5).c_str(), i * 0.25,
                  null ? "NULL" : ("'name " + std::to_string(i) + "'").c_str(),
                  null ? "NULL" : ("'2024-01-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) + "'").c_str(),
                  i / 60 % 60, i % 60, i % 60, null ? "NULL" : i % 2 == 0 ? "TRUE" : "FALSE");
    sql += row;
  }
  return sql;
}

// Row i of TypesRows as the local database shows it.
std::vector<std::string> TypesRow(int i) {
  const auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return std::string(text);
  };
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  const bool null = i % 7 == 0;
  const std::string nullText = "<null>";
  return {std::to_string(i),
          std::to_string(i % 300),
          std::to_string(i * 10000000000LL),
          number(i / 4.0),
          null ? nullText : number(i * 0.5),
          number(i * 0.25),
          null ? nullText : "name " + std::to_string(i),
          null ? nullText : "2024-01-" + two(i % 28 + 1),
          "10:" + two(i / 60 % 60) + ":" + two(i % 60),
          "2023-01-01 10:00:" + two(i % 60),
          null ? nullText : i % 2 == 0 ? "1" : "0"};
}

constexpr const char* kTypesTable =
    "CREATE TABLE {t}(id INTEGER, small SMALLINT, big BIGINT, price NUMERIC(10,2), ratio DOUBLE PRECISION, r REAL,"
    " name VARCHAR(20), day DATE, at TIME, stamp TIMESTAMP, flag BOOLEAN)";

// The row counts the engine showed after its packets, each once.
std::vector<int32_t> Distinct(const std::vector<int32_t>& shown) {
  std::vector<int32_t> out;
  for (int32_t r : shown)
    if (out.empty() || out.back() != r) out.push_back(r);
  return out;
}

TEST_P(RdbOverLayers, EveryTypeWithItsNullsAcrossSeveralPackets) {
  const std::string t = Table("qn_rdb_types", {kTypesTable, TypesRows(kTypeRows)});
  MakeOnLayer("SELECT id, small, big, price, ratio, r, name, day, at, stamp, flag FROM " + t + " ORDER BY id");
  const QNSuccess s = access->Execute(1000, 0);
  QNString message;
  (void)access->GetRDBMSMessage(message);
  ASSERT_TRUE(s.IsSuccess()) << s.Code() << " " << message.str();
  EXPECT_EQ(ColumnNames("DA#1"), (std::vector<std::string>{"DA#1.id", "DA#1.small", "DA#1.big", "DA#1.price",
                                                           "DA#1.ratio", "DA#1.r", "DA#1.name", "DA#1.day", "DA#1.at",
                                                           "DA#1.stamp", "DA#1.flag"}));
  const auto rows = Rows("DA#1");
  ASSERT_EQ(rows.size(), static_cast<size_t>(kTypeRows));
  for (int i = 1; i <= kTypeRows; ++i) EXPECT_EQ(rows[static_cast<size_t>(i - 1)], TypesRow(i)) << "row " << i;
  uint32_t count = 0;
  access->GetRowCount(count);
  EXPECT_EQ(count, static_cast<uint32_t>(kTypeRows));
  EXPECT_EQ(access->IsPartial(), 0);
  // Packets of the setting's size: 40, 40, 20, then the end.
  EXPECT_EQ(Distinct(reporter.rows), (std::vector<int32_t>{0, kPacket, 2 * kPacket, kTypeRows}));
}

TEST_P(RdbOverLayers, ARowLimitStoresThatManyRowsAndMarksTheResultPartial) {
  const std::string t = Table("qn_rdb_limit", {kTypesTable, TypesRows(kTypeRows)});
  struct Case {
    uint32_t maxRows;
    size_t stored;
    bool partial;
  };
  const Case cases[] = {
      {50, 50, true},    // within the second packet: it is clipped
      {80, 80, true},    // at a packet's end: the next one has rows
      {100, 100, !DialectOf(GetParam()).drains},  // exactly the rows there are
      {1, 1, true},
      {1000, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxRows);
    MakeOnLayer("SELECT id, name, day FROM " + t + " ORDER BY id", c.maxRows);
    ASSERT_TRUE(access->Execute(c.maxRows, 0).IsSuccess());
    const auto rows = Rows("DA#1");
    ASSERT_EQ(rows.size(), c.stored);
    for (size_t r = 0; r < rows.size(); ++r) {
      const auto expected = TypesRow(static_cast<int>(r + 1));
      EXPECT_EQ(rows[r], (std::vector<std::string>{expected[0], expected[6], expected[7]})) << "row " << r + 1;
    }
    uint32_t count = 0;
    access->GetRowCount(count);
    EXPECT_EQ(count, c.stored);
    EXPECT_EQ(access->IsPartial(), c.partial ? 1 : 0);
    // The connection is usable after the rows left unread.
    EXPECT_TRUE(access->ExecuteCommand(QNString("SELECT 1")).IsSuccess());
    (void)owner.DropResult("DA#1");
  }
}

TEST_P(RdbOverLayers, DescribeOnlyTakesTheStoredNamesThenARealRunFetchesUnderThem) {
  const std::string t = Table("qn_rdb_describe", {"CREATE TABLE {t}(id INTEGER, name VARCHAR(20))",
                                                  "INSERT INTO {t} VALUES (1, 'one'), (2, NULL), (3, 'three')"});
  MakeOnLayer("SELECT id, name FROM " + t + " ORDER BY id");
  SetStoredNames({"ID_KEPT", "NAME_KEPT", ""});
  access->SetRetrieveData(0);
  ASSERT_TRUE(access->Execute(1000, 0).IsSuccess());
  EXPECT_FALSE(access->HasMiddlewareObjects());
  QNLDBTable* table = nullptr;
  EXPECT_TRUE(owner.GetTable(QNString("DA#1"), table).IsFailure() || !table);
  uint32_t count = 7;
  access->GetRowCount(count);
  EXPECT_EQ(count, 0u);

  access->SetRetrieveData(1);
  ASSERT_TRUE(access->Execute(1000, 0).IsSuccess());
  EXPECT_EQ(ColumnNames("DA#1"), (std::vector<std::string>{"DA#1.ID_KEPT", "DA#1.NAME_KEPT"}));
  EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"1", "one"}, {"2", "<null>"}, {"3", "three"}}));
}

TEST_P(RdbOverLayers, AFailedStatementLeavesTheLayersMessageAndNativeCode) {
  const LayerDialect& expected = DialectOf(GetParam());
  MakeOnLayer("SELECT * FROM qn_no_such_table");
  EXPECT_EQ(access->Execute(10, 0), QNSuccess::Fail(kQNDAStatementFailed));
  QNString message;
  ASSERT_TRUE(access->GetRDBMSMessage(message).IsSuccess());
  const std::string text = message.str();
  EXPECT_NE(text.find(expected.text), std::string::npos) << text;
  const std::string end = " " + std::to_string(expected.native);
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
  // One line: the layer's line breaks are joined.
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  EXPECT_FALSE(access->HasMiddlewareObjects());
  QNLDBTable* table = nullptr;
  EXPECT_TRUE(owner.GetTable(QNString("DA#1"), table).IsFailure() || !table);

  // Shown once to a user, who then sees the same text.
  QNBatchMode::Set(false);
  QNUIScript script;
  script.AnswerMessage(kQNAnswerOK, expected.text);
  QNUIScriptScope scope(script);
  EXPECT_EQ(access->Execute(10, 0).Code(), kQNDAAlreadyReported);
  EXPECT_EQ(script.Remaining(), 0);
  EXPECT_TRUE(script.Errors().empty()) << script.Errors().front().str();
}

TEST_P(RdbOverLayers, LongTextsGoIntoTheBlobsOfTheirRows) {
  const std::string longText = [] {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += static_cast<char>('a' + i % 26);
    return s;
  }();
  const std::string t = Table("qn_rdb_long", {"CREATE TABLE {t}(id INTEGER, note TEXT)",
                                              "INSERT INTO {t} VALUES (1, '" + longText + "'), (2, 'short'), (3, NULL),"
                                              " (4, '')"});
  MakeOnLayer("SELECT id, note FROM " + t + " ORDER BY id", 3);
  ASSERT_TRUE(access->Execute(3, 0).IsSuccess());
  const auto rows = Rows("DA#1");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", longText}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "short"}));
  EXPECT_EQ(rows[2][1], "<null>");
  EXPECT_EQ(access->IsPartial(), 1);
  const std::pair<const char*, const std::string*> blobs[] = {{"DA#1.note#1", &longText}, {"DA#1.note#2", nullptr}};
  const std::string shortText = "short";
  for (const auto& [name, value] : blobs) {
    SCOPED_TRACE(name);
    RdbBlob blob;
    ASSERT_TRUE(ReadBlob(name, blob));
    const std::string& v = value ? *value : shortText;
    EXPECT_EQ(blob.length, static_cast<int32_t>(v.size()));
    EXPECT_EQ(blob.type, kQNSqlLongVarChar);
    EXPECT_EQ(blob.value, v);
  }
  // None for a null value, nor for a row past the limit.
  EXPECT_FALSE(HasStorage("DA#1.note#3"));
  EXPECT_FALSE(HasStorage("DA#1.note#4"));
}

INSTANTIATE_TEST_SUITE_P(Layers, RdbOverLayers, ::testing::ValuesIn(QNTestLayers()), QNTestLayerName);

}  // namespace
