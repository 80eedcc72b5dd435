// qnhost dp-sql DOC --universe U.json --sql TEXT [options]: a new document
// holding one plain data provider over the RDBMS data access, set up as a
// data-provider type would set it up (the SQL, the connection of the
// universe's profile, the universe reference and, in memory only, the
// universe's login), refreshed into the document's local database and
// saved. The kernel's own path, for tests and diagnosis.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "command_line.h"
#include "commands.h"
#include "document_report.h"
#include "document_session.h"
#include "host_services.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "rdblink/sqldataaccess.h"
#include "refresh_failure.h"
#include "universe/parameters.h"
#include "universe/universe.h"
#include "universe_json/file_repository.h"

namespace {

// Builds a document in memory around one data provider, runs the given SQL into its local database
// and writes the file last. RunDpSql first checks the command line and the target path, then opens
// the universe, and SetUpDataAccess copies what the universe knows into the new data access. The
// data access is saved before the refresh, and hierarchy detection follows the refresh because it
// works on the refreshed data. An error before the final save returns early and leaves the target
// path as it was.
constexpr const char* kUsage =
    "usage: qnhost dp-sql DOC --universe U.json --sql TEXT [--profile P] [--distinct] [--detect] [--force]\n";
constexpr char kRdbLinkType[] = "RDBLINK";

constexpr std::string_view kHelp =
    "usage: qnhost dp-sql DOC --universe U.json --sql TEXT [--profile P] [--distinct] [--detect] [--force]\n"
    "\n"
    "Writes a new document DOC (an OLE2 compound file) with a local database\n"
    "(storage LDB) and one data provider (#DP#1) whose RDBMS data access\n"
    "(#DP#1/DAC1/RDBLINK) runs TEXT on the connection of the universe's profile.\n"
    "The data provider is refreshed into the local database before the document\n"
    "is written; a failed refresh writes nothing. The universe's login is used\n"
    "for the connection and never stored. Prints the data provider as qnhost\n"
    "show does, without the result rows.\n"
    "\n"
    "options:\n"
    "  --universe U.json  the universe file; its folder is where later refreshes find\n"
    "                     it (by its reference, the file's name without .json)\n"
    "  --profile NAME     the universe's parameter profile (default: QN_UNIVERSE_PROFILE,\n"
    "                     else the file's default_profile)\n"
    "  --sql TEXT         the SQL the data access runs\n"
    "  --distinct         keep no duplicate rows: each result becomes a projection\n"
    "  --detect           detect hierarchies among the dimension columns after the refresh\n"
    "  --force            replace an existing DOC\n"
    "  -h, --help         this text\n"
    "\n"
    "example: qnhost dp-sql /tmp/cities.qnd --universe samples/retail.json \\\n"
    "           --sql 'SELECT COUNTRY_NAME, CITY_NAME FROM CITIES, COUNTRIES' --detect\n";

// An empty reason prints the usage text alone.
int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "qnhost dp-sql: %s\n", why.c_str());
  std::fprintf(stderr, "%s", kUsage);
  return kQNHostExitUsage;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "qnhost dp-sql: %s\n", why.c_str());
  return kQNHostExitFailure;
}

// Overwrites a secret's bytes before its memory is given back.
void Wipe(QNString& text) {
  // Writing through a volatile pointer keeps the compiler from dropping the stores as dead, which
  // it could do for a buffer that is emptied straight afterwards.
  volatile char* bytes = text.str().data();
  for (size_t i = 0; i < text.str().size(); ++i) bytes[i] = '\0';
  text.Empty();
}

// Carries the connection's description without user name or password; SetUpDataAccess hands those
// over separately through SetLogin.
QNSQLConnection ConnectionOf(const QNParameters& parameters) {
  QNSQLConnection connection;
  connection.name = parameters.GetConnectionName();
  connection.rdbmsName = parameters.GetRdbmsName();
  connection.networkLayer = parameters.GetNetworkLayer();
  connection.connectString = parameters.GetConnectString();
  connection.extraText = parameters.GetExtraText();
  connection.id = parameters.GetConnectionId();
  connection.valueA = parameters.GetConnectionValueA();
  connection.valueB = parameters.GetConnectionValueB();
  return connection;
}

// What a type does when it makes its data access: the statement, the
// connection, the universe reference and the login.
bool SetUpDataAccess(QNSQLDataAccess& access, QNDPResourceImpl& resource, QNUniverse& universe,
                     const std::string& reference, const QNString& sql, std::string& error) {
  // Checked before anything is set, since both the connection and the login are read from these
  // parameters.
  const QNParameters* parameters = universe.GetParameters();
  if (parameters == nullptr) {
    error = "the universe \"" + reference + "\" has no connection parameters";
    return false;
  }
  (void)access.SetConnection(ConnectionOf(*parameters));  // keeps the values; it cannot fail
  if (QNSuccess s = access.SetSQL(sql); s.IsFailure()) {
    error = "the data access refuses the SQL: " + QNHostDescribeStatus(s);
    return false;
  }
  access.SetUniverseRef(QNUniverseRef(reference));
  QNString user = parameters->GetUserName();
  QNString password = parameters->GetPassword();
  const QNSuccess login = access.SetLogin(user.view(), password.view());
  // Both local copies are wiped before the result is tested, so the failure return leaves no login
  // text behind in them either.
  Wipe(password);
  Wipe(user);
  if (login.IsFailure()) {
    error = "the login of the universe \"" + reference + "\" cannot be used (a user name may not hold '/')";
    return false;
  }
  // Without universe options the reference serves as the name: for samples/retail.json that is
  // "retail".
  resource.SetUniverseName(universe.GetOptions() ? universe.GetOptions()->GetUniverseName() : QNString(reference));
  resource.SetSQLText(sql);
  return true;
}

int RunDpSql(std::span<char*> args) {
  static constexpr QNHostOptionSpec kOptions[] = {{"--universe", true}, {"--profile", true}, {"--sql", true},
                                                  {"--distinct", false}, {"--detect", false}, {"--force", false}};
  QNHostParsedArgs parsed;
  std::string error;
  if (!QNHostParseArgs(args, kOptions, parsed, error)) return Usage(error);
  if (parsed.operands.size() != 1) return Usage(parsed.operands.empty() ? "say which document to write"
                                                                        : "one document at a time");
  const std::string path(parsed.operands[0]);
  const std::string universeFile(parsed.Last("--universe"));
  const QNString sql(parsed.Last("--sql"));
  if (universeFile.empty()) return Usage("--universe U.json is needed");
  if (sql.IsEmpty()) return Usage("--sql TEXT is needed");

  std::error_code ec;
  // symlink_status looks at the link itself and does not follow it. A link at DOC therefore counts
  // as existing, even when its target is gone, and with --force it is refused below as not being a
  // regular file.
  const auto status = std::filesystem::symlink_status(path, ec);
  if (std::filesystem::exists(status) && !parsed.Has("--force")) return Fail(path + " exists; give --force to replace it");
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return Fail(path + " is not a regular file; it is not replaced");

  std::string folder, reference;
  if (!QNHostUniverseReference(universeFile, folder, reference, error)) return Fail(error);
  QNHostServices services(folder, std::string(parsed.Last("--profile")));
  QNFileUniverseRepository* universes = services.Universes();
  QNUniverse* universe = universes->Open(reference, nullptr);
  if (universe == nullptr) return Fail("the universe " + universeFile + " cannot be opened: " + universes->GetLastError().str());
  // Gives the universe back on every return from here on. Locals are destroyed in reverse order,
  // so the document declared below goes first, then this release runs, and the services that own
  // the repository go last.
  struct Release {
    QNFileUniverseRepository* repository;
    QNUniverse* universe;
    ~Release() { (void)repository->Release(universe); }
  } release{universes, universe};

  std::unique_ptr<QNHostDocument> document;
  if (!QNHostDocument::CreateNew(document, error)) return Fail(error);
  QNHostDataProvider* entry = nullptr;
  if (!document->AddDataProvider(entry, error)) return Fail(error);
  QNDataProviderImpl& provider = *entry->provider;
  QNDPResourceImpl& resource = *provider.GetResource();

  QNDataAccess* created = nullptr;
  std::shared_ptr<QNStorage> subStorage;
  QNSuccess s = provider.CreateDAOfType(created, entry->storage.get(), subStorage, kRdbLinkType);
  // The cast gives null both when nothing was created and when the created object is of another
  // class, so the test below covers these cases together with a failed status.
  auto* access = dynamic_cast<QNSQLDataAccess*>(created);
  if (s.IsFailure() || access == nullptr)
    return Fail("the RDBMS data access of " + entry->name.str() + " cannot be made: " + QNHostDescribeStatus(s));
  // Has to precede SaveDA, so that the SQL, connection and universe reference are in place when
  // the data access is saved.
  if (!SetUpDataAccess(*access, resource, *universe, reference, sql, error)) return Fail(error);
  if (parsed.Has("--distinct")) (void)provider.SetDuplicateRows(0);  // it has its resource: success
  // Only sets the provider's flag, early enough to be there for the save; the detection itself is
  // run after the refresh, when there are columns to examine.
  if (parsed.Has("--detect")) provider.SetHierarchyDetection(1);
  if (s = provider.SaveDA(access, subStorage.get()); s.IsFailure())
    return Fail("the data access of " + entry->name.str() + " cannot be saved: " + QNHostDescribeStatus(s));

  QNLDBOwner* database = document->Database();
  // A failure returns before SaveAs, so with --force an existing document survives a refresh that
  // did not work. The universe repository is passed along for the failure text.
  if (s = provider.Refresh(database); s.IsFailure())
    return Fail("the refresh of " + entry->name.str() + " failed: " + QNHostDescribeRunFailure(provider, s, universes));
  if (parsed.Has("--detect")) {
    s = provider.DetectHierarchies(database);
    // Detection gives columns their ids: the resource is saved again.
    if (s.IsSuccess()) s = provider.SaveResource();
    if (s.IsFailure())
      return Fail("the hierarchies of " + entry->name.str() + " cannot be detected: " + QNHostDescribeStatus(s));
  }
  // The first and only write to DOC. Whatever should be in the file must be done above this line.
  if (!document->SaveAs(path, error)) return Fail(error);

  QNHostReportOptions report;
  // The report then describes the provider without listing the refreshed rows.
  report.rows = false;
  // The document is already saved here. A report that cannot be written gives the failure exit
  // code, yet DOC stays on disk.
  if (!QNHostWriteDataProviderReport(stdout, *entry, *database, report, error)) return Fail(error);
  // Standard output is buffered, so a full disk or similar write error may show only at this
  // flush.
  return std::fflush(stdout) == 0 ? kQNHostExitSuccess : Fail("the report cannot be written to standard output");
}

const QNHostCommandRegistrar dpSqlCommand(
    {"dp-sql", "write a document with one data provider running given SQL", &RunDpSql, kHelp});

}  // namespace
