// The data-access and refresh tests' fixture: document, services, sample
// database, universe, provider.
#include "run_fixture.h"

#include <fstream>

#include "rdblink/sqldataaccess.h"
#include "samples/retail_sqlite.h"
#include "sqlaccess/damessage.h"
#include "sqlqn/service.h"
#include "testkit/temp_dir.h"
#include "universe_json/service.h"
#include "utilkit/batchmode.h"
#include "utilkit/clock.h"

QNSuccess QNTestSqlProvider::GetDataAccessName(QNDAMessage& message) {
  message.SetTypeKey("RDBLINK");
  return QNSuccess::Ok();
}

QNSuccess QNTestSqlProvider::SetUpDataAccess(QNDataAccess* access) {
  ++setUps;
  auto* sql = dynamic_cast<QNSQLDataAccess*>(access);
  if (sql == nullptr) return QNSuccess::Fail();
  QNSQLConnection connection;
  connection.name = "test";
  connection.networkLayer = networkLayer;
  connection.connectString = connect;
  (void)sql->SetConnection(connection);
  (void)sql->SetSQL(QNString(this->sql));
  if (!universe.empty()) sql->SetUniverseRef(QNUniverseRef(universe));
  return QNSuccess::Ok();
}

void QNProviderRunTest::SetUp() {
  // One small sample database for the whole program: the tests only read it.
  static const std::filesystem::path sampleDir = QNTestTempDir("provcore-sample");
  static std::string buildError;
  static const bool built = [] {
    RetailOptions options;
    options.size = RetailSize{.citiesPerRegion = 2, .customers = 20, .stores = 3, .associatesPerStore = 1,
                              .products = 10, .orderLines = 40};
    return BuildRetailSqlite((sampleDir / "retail.sqlite").string(), options, buildError).IsSuccess();
  }();
  ASSERT_TRUE(built) << buildError;
  dir = QNTestTempDir("provcore-runs");
  sampleFile = sampleDir / "retail.sqlite";
  WriteUniverse("retail_test", SampleConnection());

  QNBatchMode::Set(true);
  ASSERT_TRUE(QNRegisterSqnService().IsSuccess());
  ASSERT_TRUE(QNRegisterUniverseService(dir.string()).IsSuccess());
  daService = std::make_unique<QNTestDataAccessService>();
  dpService = std::make_unique<QNTestDPService>();

  ASSERT_TRUE(QNVaultDocument::CreateNew(document).IsSuccess());
  dpStorage = Storage("#DP#1", true);
  ldbStorage = Storage("LDB", true);
  ldb.SetStorage(ldbStorage.get());

  provider.connect = sampleFile.string();
  provider.universe = "retail_test";
  Attach(provider);
}

void QNProviderRunTest::Attach(QNDataProviderImpl& p) {
  resource = new QNDPResourceImpl(&p, dpStorage.get());
  (void)resource->SetName("#DP#1");
  resource->SetOwningProvider(&p);
  p.SetResource(resource);
}

void QNProviderRunTest::TearDown() {
  // The provider deletes its data accesses and its resource in its
  // destructor, while the "DA" and "DP" services (destroyed after it) still answer.
  QNClock::Reset();
  QNUnregisterUniverseService();
  QNUnregisterSqnService();
  QNBatchMode::Set(false);
}

void QNProviderRunTest::WriteUniverse(const std::string& name, const std::string& connection,
                                      const std::string& limits) {
  std::ofstream out(dir / (name + ".json"));
  out << R"({"format": "qn-universe", "version": 1, "name": ")" << name << R"(",)"
      << R"("connection": )" << connection << ","
      << (limits.empty() ? "" : R"("limits": )" + limits + ",")
      << R"("parameters": {}, "tables": [{"id": 1, "name": "COUNTRIES"}], "classes": []})";
}

std::string QNProviderRunTest::SampleConnection() const {
  return R"({"name": "retail", "rdbms": "SQLite", "network_layer": "SQLite", "connect": ")" + sampleFile.string() +
         R"("})";
}

std::vector<std::string> QNProviderRunTest::Rows(const std::string& name) {
  std::vector<std::string> rows;
  QNLDBTable* table = nullptr;
  if (ldb.GetTable(QNString(name), table).IsFailure() || table == nullptr) return rows;
  for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
    std::string row;
    for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
      QNString text;
      if (c) row += "|";
      row += table->GetColumn(c)->GetCellText(r, text).IsSuccess() ? text.str() : "<null>";
    }
    rows.push_back(row);
  }
  return rows;
}

bool QNProviderRunTest::HasStream(const std::string& subStorage, const std::string& stream) const {
  std::shared_ptr<QNStorage> s;
  if (dpStorage->OpenStorage(subStorage, s).IsFailure()) return false;
  return s->Exists(stream, QNVaultKind::kStream);
}

std::shared_ptr<QNStorage> QNProviderRunTest::Storage(const std::string& name, bool create) {
  std::shared_ptr<QNStorage> s;
  const QNSuccess opened = create ? document->Root()->OpenOrCreateStorage(name, s) : document->Root()->OpenStorage(name, s);
  EXPECT_TRUE(opened.IsSuccess()) << name;
  return s;
}
