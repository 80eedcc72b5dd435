// The query-technique provider on a real database: created without panel,
// run, saved into a compound document, opened again (query, select tree,
// user-SQL flag) and refreshed, its rows checked against the database's
// own answer; the document's streams listed by an outside reader.
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <variant>

#include "e2e_fixture.h"
#include "provsignal/controlmessage.h"
#include "qpan/resource.h"
#include "query/query.h"
#include "query/request.h"
#include "stmtforge/sql_generator.h"

using namespace qpan_e2e;

namespace {

// Channel and the number of orders of each: one table, no context to choose.
constexpr char kOrdersByChannel[] = R"({"name": "Orders by channel", "requests": [{
  "results": [{"class": "Orders", "object": "Channel"}, {"class": "Sales Measures", "object": "Order Count"}],
  "sorts": [{"class": "Orders", "object": "Channel"}]}]})";
constexpr char kOrdersByChannelSql[] =
    "SELECT CHANNEL, COUNT(DISTINCT ORDER_ID) FROM ORDERS GROUP BY CHANNEL ORDER BY CHANNEL";

QNDPParameterList CreationWithoutPanel() {
  return QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 0};
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream names of a storage of the compound file, as python3-olefile reads them.
std::vector<std::string> OleStreams(const std::filesystem::path& file, const std::string& storage, bool& ran) {
  const std::string command = "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                              "[print('/'.join(e[1:])) for e in o.listdir() if e[0]==sys.argv[2]]\" '" +
                              file.string() + "' '" + storage + "' 2>&1";
  std::vector<std::string> names;
  FILE* pipe = popen(command.c_str(), "r");
  ran = pipe != nullptr;
  if (!pipe) return names;
  std::array<char, 512> line{};
  while (fgets(line.data(), static_cast<int>(line.size()), pipe)) {
    std::string name(line.data());
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    names.push_back(name);
  }
  ran = pclose(pipe) == 0;
  return names;
}

}  // namespace

TEST_P(QpanEndToEnd, CreateRunSaveReopenAndRefresh) {
  // Create: the first phase without panel, the query set, the second phase runs it.
  std::string resultTable;
  std::string sql;
  {
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
    ASSERT_NE(provider, nullptr);
    QNDPWizardInfo record(kQNQpanComponentKey);
    record.parameters = CreationWithoutPanel();
    ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
    ASSERT_TRUE(SetQueryJson(*provider, kOrdersByChannel));
    const QNSuccess run = provider->EditAndRun();
    ASSERT_TRUE(run.IsSuccess()) << run.Code();

    sql = provider->GetQpanResource()->GetQpanSQLText().str();
    EXPECT_NE(sql.find("ORDERS"), std::string::npos) << sql;
    resultTable = provider->GetLastResultTable().str();
    EXPECT_EQ(resultTable, "#DP#1DAC1#0");
    const std::vector<std::string> expected = DatabaseRows(kOrdersByChannelSql);
    ASSERT_GE(expected.size(), 2u) << "the sample has orders of several channels";
    EXPECT_EQ(LdbRows(*ldb_, resultTable), expected);
    ASSERT_EQ(provider->GetQpanResource()->Columns().size(), 2u);
    EXPECT_EQ(provider->GetUserSQLFlag(), 0);
  }
  SaveAndClose();

  // The streams of "#DP#1" as another reader of compound files sees them.
  bool ran = false;
  const std::vector<std::string> streams = OleStreams(documentPath_, "#DP#1", ran);
  ASSERT_TRUE(ran) << (streams.empty() ? "" : streams.front());
  for (const char* name : {"DPG", "#DP#1", "Query", "SQL_Tree", "DAC1/RDBLINK"}) {
    EXPECT_NE(std::find(streams.begin(), streams.end(), name), streams.end()) << name;
  }
  // The login reached the server but was never written into the document.
  if (!password_.empty()) {
    EXPECT_EQ(FileBytes(documentPath_).find(password_), std::string::npos);
  }

  // Reopen: the stored query, its select tree and the user-SQL flag come back.
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(LdbRows(*ldb_, resultTable), DatabaseRows(kOrdersByChannelSql));
  {
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgLoad);
    ASSERT_NE(provider, nullptr);
    const QNDPParameterList parameters{std::monostate{}, std::monostate{}, std::monostate{}, 0};
    ASSERT_TRUE(provider->Open(dpStorage_.get(), 0, &parameters).IsSuccess());
    EXPECT_EQ(provider->GetQpanResource()->GetQpanSQLText().str(), sql);
    EXPECT_EQ(provider->GetQpanResource()->UniverseRef().GetText(), "retail");
    _QNQuery* query = provider->GetQpanQuery();
    ASSERT_NE(query, nullptr);
    ASSERT_EQ(query->GetRequestCount(), 1);
    QNReqResultPart* results = query->GetRequest(0)->GetResultPart();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->GetObjectCount(), 2);
    EXPECT_EQ(results->GetObjectId(0), 703);
    EXPECT_EQ(results->GetObjectId(1), 803);
    ASSERT_NE(provider->GetGenerator(), nullptr);
    EXPECT_NE(provider->GetGenerator()->GetSelectTree(), nullptr);
    EXPECT_EQ(provider->GetUserSQLFlag(), 0);
  }

  // Refresh: the database changed; Create with panel switch 0 runs the stored query again.
  ASSERT_NO_FATAL_FAILURE(
      DatabaseExec("UPDATE ORDERS SET CHANNEL = 'Phone' WHERE ORDER_ID IN (SELECT MIN(ORDER_ID) FROM ORDERS)"));
  const std::vector<std::string> changed = DatabaseRows(kOrdersByChannelSql);
  ASSERT_NE(changed, LdbRows(*ldb_, resultTable));
  {
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgLoad);
    ASSERT_NE(provider, nullptr);
    const QNSuccess refreshed = provider->Create(dpStorage_.get(), ldb_.get(), 0, nullptr);
    ASSERT_TRUE(refreshed.IsSuccess()) << refreshed.Code();
    EXPECT_EQ(LdbRows(*ldb_, provider->GetLastResultTable().str()), changed);
  }
  SaveAndClose();
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(LdbRows(*ldb_, resultTable), changed);
  if (!password_.empty()) {
    EXPECT_EQ(FileBytes(documentPath_).find(password_), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, QpanEndToEnd, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
                         });
