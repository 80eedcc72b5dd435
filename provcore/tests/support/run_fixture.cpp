// The data-access and refresh tests' fixture: document, services, sample
// database, universe, provider.
#include "run_fixture.h"

#include <fstream>

#include "rdblink/sqldataaccess.h"
#include "samples/retail_sqlite.h"
#include "sqlaccess/damessage.h"
#include "sqlqn/service.h"
#include "switchboard/switchboard.h"
#include "testkit/temp_dir.h"
#include "universe_json/service.h"
#include "utilkit/batchmode.h"
#include "utilkit/clock.h"

// The type key decides where the message is routed, so this provider's data accesses are served by
// the "RDBLINK" agent.
QNSuccess QNTestSqlProvider::GetDataAccessName(QNDAMessage& message) {
  message.SetTypeKey("RDBLINK");
  return QNSuccess::Ok();
}

QNSuccess QNTestSqlProvider::SetUpDataAccess(QNDataAccess* access) {
  // Counted before the type check, so a refused access counts as a set-up too.
  ++setUps;
  auto* sql = dynamic_cast<QNSQLDataAccess*>(access);
  // The cast also gives null for a null access, so both cases fail here before anything is set.
  if (sql == nullptr) return QNSuccess::Fail();
  QNSQLConnection connection;
  connection.name = "test";
  connection.networkLayer = networkLayer;
  connection.connectString = connect;
  (void)sql->SetConnection(connection);
  (void)sql->SetSQL(QNString(this->sql));
  // With an empty universe name the access gets no universe reference at all.
  if (!universe.empty()) sql->SetUniverseRef(QNUniverseRef(universe));
  return QNSuccess::Ok();
}

void QNProviderRunTest::SetUp() {
  // One small sample database for the whole program: the tests only read it.
  static const std::filesystem::path sampleDir = QNTestTempDir("provcore-sample");
  static std::string buildError;
  // A static initialiser runs once in the program, so the database is built for the first test
  // only. The outcome and its error text are kept, and after a failed build every later test stops
  // at the assertion below with the same message.
  static const bool built = [] {
    RetailOptions options;
    options.size = RetailSize{.citiesPerRegion = 2, .customers = 20, .stores = 3, .associatesPerStore = 1,
                              .products = 10, .orderLines = 40};
    return BuildRetailSqlite((sampleDir / "retail.sqlite").string(), options, buildError).IsSuccess();
  }();
  ASSERT_TRUE(built) << buildError;
  dir = QNTestTempDir("provcore-runs");
  sampleFile = sampleDir / "retail.sqlite";
  // Needs dir and sampleFile, both set just above. The name is the one given to the provider
  // further down, and the folder the one the universe service is registered with.
  WriteUniverse("retail_test", SampleConnection());

  QNBatchMode::Set(true);
  QNSwitchboard::Instance().Shutdown();  // a clean bus, whatever ran before
  ASSERT_TRUE(QNRegisterSqnService().IsSuccess());
  ASSERT_TRUE(QNRegisterUniverseService(dir.string()).IsSuccess());
  // A fatal assertion inside the helper only leaves the helper; this wrapper makes SetUp stop as
  // well.
  ASSERT_NO_FATAL_FAILURE(RouteThroughTheAgentLibraries());

  ASSERT_TRUE(QNVaultDocument::CreateNew(document).IsSuccess());
  // Storage works on the document's root, so the document has to exist by now.
  dpStorage = Storage("#DP#1", true);
  ldbStorage = Storage("LDB", true);
  // The local database gets a plain pointer; ldbStorage holds the storage and is declared before
  // ldb, so it outlives it.
  ldb.SetStorage(ldbStorage.get());

  provider.connect = sampleFile.string();
  provider.universe = "retail_test";
  // Comes after dpStorage is open, since the resource is built on that storage.
  Attach(provider);
}

// The order matters: the agent libraries are loaded and checked first, then the tests' components
// are registered over them.
void QNProviderRunTest::RouteThroughTheAgentLibraries() {
  QNSwitchboard& bus = QNSwitchboard::Instance();
  // Held open, so that the probe outlives the bus's unloading of the library.
  QNString error;
  accessComponent = QNModule::Load(kQNTestAccessModule, &error);
  ASSERT_TRUE(accessComponent) << error.str();
  probe = accessComponent->Function<QNTestAccessProbeFn>("QNTestAccessComponentProbe")();
  ASSERT_NE(probe, nullptr);
  // The probe lives in the library, which may have served an earlier test, so its records are
  // emptied here.
  probe->Clear();
  // How many loaded does not matter: a message they cannot route fails the test.
  (void)bus.LoadAgentLibraries();
  ASSERT_NE(bus.FindAgent(QNAtomOf("RDBLINK")), nullptr) << "plugrdblink is not in the module path";
  // Checked before the tests' own component is registered under the same key below; afterwards the
  // lookup would no longer tell whether the agent library was found.
  ASSERT_NE(bus.FindAgent(QNAtomOf("PFLINK")), nullptr) << "plugpflink is not in the module path";
  // The real handlers under keys of their own, the recorders in their place.
  ASSERT_TRUE(bus.RegisterComponent(kQNTestRoutedAccessKey, "plugaccess").IsSuccess());
  ASSERT_TRUE(bus.RegisterComponent(kQNTestRoutedResourceKey, "plugprov").IsSuccess());
  ASSERT_TRUE(bus.RegisterComponent(kQNComponentDataAccess, kQNTestAccessModule, kQNTestAccessRecorderKind)
                  .IsSuccess());
  ASSERT_TRUE(bus.RegisterComponent(kQNComponentDataProviderResource, kQNTestAccessModule,
                                    kQNTestResourceRecorderKind)
                  .IsSuccess());
  ASSERT_TRUE(bus.RegisterComponent("PFLINK", kQNTestAccessModule, kQNTestPersonalFileKind).IsSuccess());
}

QNProviderRunTest::BusEnd::~BusEnd() { QNSwitchboard::Instance().Shutdown(); }

// Links provider and resource both ways. The resource member names the one attached last; after a
// second call the earlier resource is reachable only through its own provider.
void QNProviderRunTest::Attach(QNDataProviderImpl& p) {
  resource = new QNDPResourceImpl(&p, dpStorage.get());
  (void)resource->SetName("#DP#1");
  resource->SetOwningProvider(&p);
  p.SetResource(resource);
}

// Undoes the process-wide settings of SetUp, which would otherwise reach the next test.
void QNProviderRunTest::TearDown() {
  // The provider deletes its data accesses and its resource in its
  // destructor, while the bus still routes them (busEnd ends it after).
  QNClock::Reset();
  QNUnregisterUniverseService();
  QNUnregisterSqnService();
  QNBatchMode::Set(false);
}

// The texts go into the JSON as they are, so connection and limits must be valid JSON values.
// Empty limits leave the whole member out, its comma included. A file of the same name is
// overwritten.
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

// A missing table and a table without rows both give an empty list. A cell whose text cannot be
// read shows as "<null>", an empty text as nothing between the bars: "1|<null>|" has a null second
// cell and an empty third.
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
  // A sub-storage that cannot be opened counts as not holding the stream.
  if (dpStorage->OpenStorage(subStorage, s).IsFailure()) return false;
  return s->Exists(stream, QNVaultKind::kStream);
}

std::shared_ptr<QNStorage> QNProviderRunTest::Storage(const std::string& name, bool create) {
  std::shared_ptr<QNStorage> s;
  const QNSuccess opened = create ? document->Root()->OpenOrCreateStorage(name, s) : document->Root()->OpenStorage(name, s);
  // A fatal assertion cannot be used in a function that returns a value, so a failure is recorded
  // and the test goes on; the returned pointer may then be null.
  EXPECT_TRUE(opened.IsSuccess()) << name;
  return s;
}
