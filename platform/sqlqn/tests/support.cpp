// Test support: sessions, temporary files and the ODBC configuration.
#include "support.h"

#include <dlfcn.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

QNSuccess QNTestSession::Open(std::string_view layer, std::string_view connect, std::string_view login) {
  QNSuccess s = service.OpenNetwork(layer, network);
  if (s.IsFailure()) return s;
  s = service.OpenConnection(connection, connect, network);
  if (s.IsFailure()) return s;
  if (!login.empty()) connection->SetLogin(login);
  s = connection->Connect();
  QNSuccess c = service.OpenCursor(cursor, connection);
  if (c.IsFailure()) return c;
  if (s.IsSuccess()) (void)cursor->Start();
  return s;
}

QNTestSession::~QNTestSession() {
  if (cursor) {
    (void)cursor->Close();
    (void)service.CloseCursor(cursor);
  }
  if (connection) {
    if (connection->IsConnected()) (void)connection->Disconnect();
    (void)service.CloseConnection(connection);
  }
  if (network) (void)service.CloseNetwork(network);
}

namespace {
template <typename Obj>
std::string Drain(Obj* o) {
  std::string all;
  QNString message, state;
  int32_t native = 0;
  while (o && o->GetError(message, state, native).IsSuccess())
    all += std::to_string(native) + " " + state.str() + " " + message.str() + "\n";
  return all;
}
}  // namespace

std::string QNTestSession::CursorErrors() { return Drain(cursor); }
std::string QNTestSession::ConnectionErrors() { return Drain(connection); }

QNSuccess QNTestSession::Run(std::string_view sql) {
  return QNTestPoll([&] { return cursor->ExecuteDirect(sql); });
}

std::filesystem::path QNTestTempDir(std::string_view name) {
  const char* bin = std::getenv("QN_BINARY_DIR");
  std::filesystem::path base = bin ? std::filesystem::path(bin) / "test-tmp" : std::filesystem::temp_directory_path();
  std::filesystem::path dir = base / ("sqlqn-" + std::string(name) + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::filesystem::path QNTestSqliteFile(std::string_view name, const std::string& sql) {
  std::filesystem::path file = QNTestTempDir(name) / "test.db";
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  char* error = nullptr;
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  if (error) {
    std::fprintf(stderr, "fixture SQL failed: %s\n", error);
    sqlite3_free(error);
  }
  sqlite3_close(db);
  return file;
}

void QNTestOdbcConfigure(const std::filesystem::path& sqliteFile) {
  const std::filesystem::path dir = QNTestTempDir("odbc");
  std::map<std::string, std::string> pg;
  if (const char* c = std::getenv("QN_PG_CONNECT")) {
    std::istringstream words(c);
    std::string word;
    while (words >> word)
      if (auto eq = word.find('='); eq != std::string::npos) pg[word.substr(0, eq)] = word.substr(eq + 1);
  }
  {
    std::ofstream inst(dir / "odbcinst.ini");
    inst << "[QNPostgreSQL]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n\n"
         << "[QNSQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
  }
  {
    // A small Fetch with UseDeclareFetch makes a fetch go to the server
    // packet by packet, so that a connection lost mid-fetch is seen.
    std::ofstream ini(dir / "odbc.ini");
    ini << "[qn_pg]\nDriver=QNPostgreSQL\nServername=" << (pg.count("host") ? pg["host"] : "localhost")
        << "\nPort=" << (pg.count("port") ? pg["port"] : "5432")
        << "\nDatabase=" << (pg.count("dbname") ? pg["dbname"] : "qn_test")
        << "\nUseDeclareFetch=1\nFetch=16\n\n"
        << "[qn_sqlite]\nDriver=QNSQLite3\nDatabase=" << sqliteFile.string() << "\n";
  }
  // The driver manager unloads a driver with its last connection; kept
  // loaded, the leak checker can still name the driver's own leaks (which
  // the suppressions cover) at exit.
  for (const char* driver : {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so",
                             "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"})
    dlopen(driver, RTLD_NOW | RTLD_NODELETE);
  setenv("ODBCSYSINI", dir.c_str(), 1);
  setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
}

bool QNTestPgAvailable(QNTestPg& pg, std::string& why) {
  const char* c = std::getenv("QN_PG_CONNECT");
  if (!c || !*c) {
    why = "QN_PG_CONNECT is not set";
    return false;
  }
  std::map<std::string, std::string> kv;
  std::istringstream words(c);
  std::string word;
  while (words >> word)
    if (auto eq = word.find('='); eq != std::string::npos) kv[word.substr(0, eq)] = word.substr(eq + 1);
  QNTestOdbcConfigure();
  pg.dsn = "DSN=qn_pg";
  pg.login = kv["user"] + (kv.count("password") ? "/" + kv["password"] : "");
  QNTestSession probe;
  if (probe.Open("ODBC", pg.dsn, pg.login).IsFailure()) {
    why = "PostgreSQL is not reachable: " + probe.ConnectionErrors();
    return false;
  }
  return true;
}
