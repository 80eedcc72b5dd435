// qnhost's document commands as a user runs them: dp-sql writes a document
// whose data provider ran its SQL, refresh runs it again and keeps the
// newest five history entries, show prints what the document holds. Each
// behaviour is checked on SQLite and, when QN_PG_CONNECT names the test
// server, on PostgreSQL with the login taken from the universe; and on the
// sample retail database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backend_setup.h"
#include "host_process.h"
#include "show_sections.h"
#include "sqlqn/sqlqn.h"
#include "testkit/layers.h"
#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using qnhost_tests::Backend;
using qnhost_tests::BackendName;
using qnhost_tests::BackendTest;
using qnhost_tests::FindSection;
using qnhost_tests::HostRun;
using qnhost_tests::Launch;
using qnhost_tests::ParseShowSections;
using qnhost_tests::ReadFile;
using qnhost_tests::SectionColumn;
using qnhost_tests::ShowSection;
using qnhost_tests::Start;
using qnhost_tests::WriteFile;

// PostgreSQL folds unquoted names to lower case; the tests compare names
// as SQL does.
std::vector<std::string> Upper(std::vector<std::string> values) {
  // The lambda takes unsigned char because toupper is defined only for values in that range and
  // EOF, and a plain char may be negative. The vector comes in by value, so the caller's names
  // keep their case.
  for (std::string& v : values)
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return values;
}

// Gives each test its own folder, a one-table universe and an empty table on the backend under
// test. The tests put in their rows with Insert, make the document with DpSql, run it again with
// Refresh and read it back with Show, so each step goes through a separate qnhost process and only
// the file carries state between them.
class QNHostDocumentTest : public BackendTest {
 protected:
  void SetUp() override {
    dir = QNTestTempDir(GetParam() == Backend::Sqlite ? "qnhost-document-sqlite" : "qnhost-document-pg");
    fs::create_directories(dir / "universes");
    // The stem of the file has to be the universe's name: dp-sql accepts only NAME.json, and
    // refresh is given just the folder and must find "dp" in it.
    universe = dir / "universes" / "dp.json";
    std::string connection;
    PrepareBackend(dir, "dp", connection);
    // A fatal failure or a skip inside PrepareBackend returns only from that function, so SetUp
    // has to look for it and stop here, before it uses the connection.
    if (HasFatalFailure() || IsSkipped()) return;
    // The connection is spliced in without quotes, so it must already be a complete JSON value.
    // The table's name goes in twice, as the entry in "tables" and inside the @T() of the object's
    // select, and the two have to agree.
    WriteFile(universe, R"({"format": "qn-universe", "version": 1, "name": "dp", "connection": )" + connection +
                            R"(,
      "parameters": {"RDBMS": {"GENERAL": {"EQUAL": "=", "DIFF": "<>", "STRICT_SUP": ">", "SUP": ">=",
        "STRICT_INF": "<", "INF": "<=", "BETWEEN": "BETWEEN", "IN_LIST": "IN", "NOT_IN_LIST": "NOT IN",
        "NULL": "IS NULL", "NOT_NULL": "IS NOT NULL", "MATCH": "LIKE", "NOT_MATCH": "NOT LIKE",
        "UNION": "UNION", "INTERSECT": "INTERSECT", "MINUS": "EXCEPT", "OUTERJOINS_GENERATION": "INGRES"}}},
      "tables": [{"id": 1, "name": ")" + table + R"("}],
      "classes": [{"id": 10, "name": "Items"}],
      "objects": [{"id": 11, "name": "N", "class": 10, "select": "@T()" + table + R"().N", "type": "number"}]})");
    // A table on a server can outlive an earlier run, so it is dropped before it is created. It
    // starts empty, and each test decides how many rows its first run will fetch.
    ASSERT_TRUE(QNTestSqlExecute(layer, connect,
                        {"DROP TABLE IF EXISTS " + table,
                         "CREATE TABLE " + table + " (N INTEGER, COUNTRY_NAME VARCHAR(40), "
                         "REGION_NAME VARCHAR(40), CITY_NAME VARCHAR(40))"}));
    // Only the path is set here; the file appears when a test calls DpSql.
    document = (dir / "items.qnd").string();
  }

  ::testing::AssertionResult Insert(const std::vector<std::string>& rows) {
    // Each row is the text between the parentheses of VALUES, with its quotes already in place,
    // and becomes an INSERT of its own.
    std::vector<std::string> statements;
    for (const std::string& row : rows) statements.push_back("INSERT INTO " + table + " VALUES (" + row + ")");
    return QNTestSqlExecute(layer, connect, statements);
  }

  // Start executes the first argument as a path, so the program goes in front of the command's own
  // arguments. The backend's environment changes go to the child alone.
  HostRun Host(std::vector<std::string> args) {
    args.insert(args.begin(), QNHOST_PATH);
    return Start(args, {.environment = environment});
  }

  // The statement with ITEMS standing for the test's table.
  HostRun DpSql(const std::string& sqlOverItems, std::vector<std::string> extra = {}) {
    // Only the first ITEMS is replaced, its five letters giving way to the table's name. A
    // statement without the word passes unchanged, which lets a test query a table of its own.
    std::string sql = sqlOverItems;
    const size_t at = sql.find("ITEMS");
    if (at != std::string::npos) sql.replace(at, 5, table);
    // With --force, dp-sql may write over a document that is already there. The extra options come
    // last, after the fixed ones.
    std::vector<std::string> args = {"dp-sql", document, "--universe", universe.string(), "--sql", sql, "--force"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Host(args);
  }

  // Refresh names no universe, only the folder to look in; which universe is wanted has to come
  // from the document.
  HostRun Refresh() { return Host({"refresh", document, "--universes", (dir / "universes").string()}); }

  // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. After
  // a failure the caller still gets whatever was parsed, so the tests check that a section was
  // found before they read it.
  std::vector<ShowSection> Show() {
    const HostRun r = Host({"show", document});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<ShowSection> sections;
    EXPECT_TRUE(ParseShowSections(r.out, sections)) << r.out;
    return sections;
  }

  fs::path dir;
  fs::path universe;
  std::string document;
};

// Three countries with two regions each and two cities in each region give twelve rows. N is the
// index plus one, so kCities[4] is row 5, Barcelona. Each city has one region and each region one
// country, which the detection test depends on.
const char* const kCities[] = {
    "1, 'France', 'Ile-de-France', 'Paris'",     "2, 'France', 'Ile-de-France', 'Versailles'",
    "3, 'France', 'Provence', 'Marseille'",      "4, 'France', 'Provence', 'Nice'",
    "5, 'Spain', 'Catalonia', 'Barcelona'",      "6, 'Spain', 'Catalonia', 'Girona'",
    "7, 'Spain', 'Andalusia', 'Seville'",        "8, 'Spain', 'Andalusia', 'Malaga'",
    "9, 'Italy', 'Lombardy', 'Milan'",           "10, 'Italy', 'Lombardy', 'Bergamo'",
    "11, 'Italy', 'Lazio', 'Rome'",              "12, 'Italy', 'Lazio', 'Latina'"};

// Follows three rows through dp-sql into the file and out again through show, checking the
// history, the columns and the result against the same run.
TEST_P(QNHostDocumentTest, DpSqlWritesTheDocumentAndShowReadsItsRows) {
  ASSERT_TRUE(Insert({kCities[0], kCities[1], kCities[2]}));
  const HostRun made = DpSql("SELECT N, CITY_NAME FROM ITEMS ORDER BY N");
  ASSERT_EQ(made.code, 0) << made.err;

  const std::vector<ShowSection> sections = Show();
  const ShowSection* history = FindSection(sections, "history");
  ASSERT_NE(history, nullptr);
  // One run so far, so the history has a single entry, with the three rows inserted above.
  EXPECT_EQ(SectionColumn(*history, "rows"), std::vector<std::string>{"3"});
  const ShowSection* columns = FindSection(sections, "columns");
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(Upper(SectionColumn(*columns, "name")), (std::vector<std::string>{"N", "CITY_NAME"}));
  const ShowSection* result = FindSection(sections, "result");
  ASSERT_NE(result, nullptr);
  // The header is one line with tabs between the names, so it is wrapped in a vector of one
  // element to go through Upper.
  EXPECT_EQ(Upper({result->header}), std::vector<std::string>{"N\tCITY_NAME"});
  // The rows can be compared in order because the statement sorts by N.
  EXPECT_EQ(result->rows, (std::vector<std::string>{"1\tParis", "2\tVersailles", "3\tMarseille"}));

  // The login reached the server but is never written into the document.
  if (!password.empty()) {
    // The raw bytes of the file are searched. The test for an empty password is needed because
    // find reports an empty string at position 0, which would fail this check on a backend without
    // a login.
    EXPECT_EQ(ReadFile(document).find(password), std::string::npos);
  }
}

// Opens the document with a reader that shares no code with qnhost, so the names in the container
// are checked independently of what show makes of them.
TEST_P(QNHostDocumentTest, TheContainerHoldsTheProviderTheDataAccessAndTheLocalDatabase) {
  ASSERT_TRUE(Insert({kCities[0]}));
  ASSERT_EQ(DpSql("SELECT CITY_NAME FROM ITEMS").code, 0);
  // Prints one path per line, with the levels of the container joined by slashes.
  const std::string script =
      "import olefile, sys\n"
      "for entry in olefile.OleFileIO(sys.argv[1]).listdir(): print('/'.join(entry))\n";
  const HostRun listed = Start({"/usr/bin/python3", "-c", script, document}, {});
  // Only a missing olefile module skips the test. Any other failure, such as a file that olefile
  // cannot open, goes on to the assertion below.
  if (listed.code != 0 && listed.err.find("No module named 'olefile'") != std::string::npos)
    GTEST_SKIP() << "python3-olefile is not installed (.ci/install-deps installs it)";
  ASSERT_EQ(listed.code, 0) << listed.err;
  // The newline added to each path makes the match reach the end of a printed line, so a longer
  // name such as LDB/LDB2 would not pass for LDB/LDB.
  for (const char* path : {"#DP#1/DPG", "#DP#1/DAC1/RDBLINK", "LDB/LDB"})
    EXPECT_NE(listed.out.find(std::string(path) + "\n"), std::string::npos) << path << " in\n" << listed.out;
}

// Six runs in all, one by dp-sql and five by refresh, are one more than the history keeps.
TEST_P(QNHostDocumentTest, ASixthRefreshDropsTheOldestHistoryEntry) {
  ASSERT_TRUE(Insert({kCities[0]}));
  ASSERT_EQ(DpSql("SELECT N FROM ITEMS").code, 0);
  // One more row before each refresh: every entry tells its run apart.
  for (int run = 1; run <= 5; ++run) {
    // Refresh number run finds run + 1 rows in the table: the first fetches 2 and the fifth
    // fetches 6. The row counts alone therefore show which entries were kept and in which order.
    ASSERT_TRUE(Insert({kCities[run]}));
    const HostRun refreshed = Refresh();
    ASSERT_EQ(refreshed.code, 0) << refreshed.err;
  }
  const std::vector<ShowSection> sections = Show();
  const ShowSection* history = FindSection(sections, "history");
  ASSERT_NE(history, nullptr);
  // Newest first; the entry of dp-sql's run (1 row) is gone.
  EXPECT_EQ(SectionColumn(*history, "rows"), (std::vector<std::string>{"6", "5", "4", "3", "2"}));
}

// Checks that --distinct is kept in the document, so that a refresh, which is not given the option
// again, still shows each value once.
TEST_P(QNHostDocumentTest, DistinctRowsSurviveSaveReloadAndRefresh) {
  // The five rows hold France twice, Spain twice and Italy once, so five rows are fetched and
  // three are shown.
  ASSERT_TRUE(Insert({kCities[0], kCities[1], kCities[4], kCities[5], kCities[8]}));
  const HostRun made = DpSql("SELECT COUNTRY_NAME FROM ITEMS", {"--distinct"});
  ASSERT_EQ(made.code, 0) << made.err;
  // Both passes make the same checks. The first reads what dp-sql wrote, then refreshes the
  // document at its end, and the second reads what the refresh wrote.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "after dp-sql" : "after a refresh");
    const std::vector<ShowSection> sections = Show();
    const ShowSection* limits = FindSection(sections, "limits");
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(SectionColumn(*limits, "duplicate_rows"), std::vector<std::string>{"0"});
    const ShowSection* history = FindSection(sections, "history");
    ASSERT_NE(history, nullptr);
    // The newest entry comes first, so on the second pass this is the refresh's count and not
    // dp-sql's.
    EXPECT_EQ(SectionColumn(*history, "rows").front(), "5");  // fetched: every row
    const ShowSection* result = FindSection(sections, "result");
    ASSERT_NE(result, nullptr);
    std::vector<std::string> rows = result->rows;
    // The statement has no ORDER BY, so the database may return the rows in any order; sorting
    // makes the comparison independent of it.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"France", "Italy", "Spain"}));
    if (pass == 0) {
      const HostRun refreshed = Refresh();
      ASSERT_EQ(refreshed.code, 0) << refreshed.err;
    }
  }
}

TEST_P(QNHostDocumentTest, ShowReadsLongValuesKeptBesideTheDataAccess) {
  // A TEXT column without a length is a long column: its values are kept
  // in the document apart from the local database's rows.
  const std::string notes = table + "_NOTES";
  // Longer than a cell of the local database holds, so that only the kept value gives it whole.
  const std::string longNote(40000, 'n');
  // The notes go into a second table, since the fixture's has no TEXT column. One short and one
  // long value check that both sizes come back through the same path.
  ASSERT_TRUE(QNTestSqlExecute(layer, connect,
                               {"DROP TABLE IF EXISTS " + notes, "CREATE TABLE " + notes + " (N INTEGER, NOTE TEXT)",
                                "INSERT INTO " + notes + " VALUES (1, 'short'), (2, '" + longNote + "')"}));
  // The quoted alias keeps the column's name in upper case on PostgreSQL too, so SectionColumn can
  // look for "NOTE" on both backends.
  const HostRun made = DpSql("SELECT N, NOTE AS \"NOTE\" FROM " + notes + " ORDER BY N");
  (void)QNTestSqlExecute(layer, connect, {"DROP TABLE " + notes});
  // Checked only after the notes table is dropped, so that a failed dp-sql does not leave the
  // table behind on the server.
  ASSERT_EQ(made.code, 0) << made.err;
  const std::vector<ShowSection> sections = Show();
  const ShowSection* result = FindSection(sections, "result");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(SectionColumn(*result, "NOTE"), (std::vector<std::string>{"short", longNote}));
}

// Uses all twelve rows, with 3 countries, 6 regions and 12 cities, so that every column has more
// distinct values than the one above it and each value has exactly one parent.
TEST_P(QNHostDocumentTest, DetectionFindsOneDimensionOfThreeLevels) {
  std::vector<std::string> rows(std::begin(kCities), std::end(kCities));
  ASSERT_TRUE(Insert(rows));
  const HostRun made =
      DpSql("SELECT COUNTRY_NAME, REGION_NAME, CITY_NAME FROM ITEMS", {"--detect"});
  ASSERT_EQ(made.code, 0) << made.err;
  // dp-sql prints the new document's data provider; the dimensions live in
  // the provider while it is open (the document data manager keeps them).
  std::vector<ShowSection> sections;
  ASSERT_TRUE(ParseShowSections(made.out, sections)) << made.out;
  const ShowSection* dimensions = FindSection(sections, "dimensions");
  ASSERT_NE(dimensions, nullptr);
  const std::vector<std::string> ids = SectionColumn(*dimensions, "dimension");
  // The count is asserted first because the next lines index the three ids directly.
  ASSERT_EQ(ids.size(), 3u) << made.out;
  // Equal ids on all three columns mean one dimension; two separate dimensions would show
  // different ids here.
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_EQ(ids[1], ids[2]);
  EXPECT_EQ(Upper(SectionColumn(*dimensions, "column")),
            (std::vector<std::string>{"COUNTRY_NAME", "REGION_NAME", "CITY_NAME"}));
  // Levels run from the widest column to the narrowest, so the country is 1 and the city is 3.
  EXPECT_EQ(SectionColumn(*dimensions, "level"), (std::vector<std::string>{"1", "2", "3"}));
}

// Makes a refresh fail at two stages, first at finding the universe and then in the database, and
// compares the file byte for byte with the copy taken before.
TEST_P(QNHostDocumentTest, AFailedRefreshLeavesTheDocumentAsItWas) {
  ASSERT_TRUE(Insert({kCities[0]}));
  ASSERT_EQ(DpSql("SELECT N FROM ITEMS").code, 0);
  const std::string before = ReadFile(document);

  // The universe cannot be found: refused before any SQL is sent.
  fs::create_directories(dir / "elsewhere");
  // The folder exists but is empty, so the failure comes from the missing universe and not from a
  // missing folder.
  HostRun r = Host({"refresh", document, "--universes", (dir / "elsewhere").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the universe \"dp\" is refused"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(document), before);

  // The database refuses the statement: its message names the table.
  ASSERT_TRUE(QNTestSqlExecute(layer, connect, {"DROP TABLE " + table}));
  // The universe is found this time and the login works, so the refresh gets as far as the
  // statement, which fails because its table is gone.
  r = Refresh();
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("#DP#1"), std::string::npos) << r.err;
  // PostgreSQL may report the table in lower case, so both the message and the name are lowered
  // before the search.
  std::string lowered = r.err;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string name = table;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_NE(lowered.find(name), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(document), before);
  // The document can still be opened and shown after both failures.
  EXPECT_EQ(Host({"show", document}).code, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, QNHostDocumentTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

// The command lines the three commands refuse, and what they say.
TEST(QNHostDocumentCommands, RefuseWrongCommandLinesAndMissingDocuments) {
  const fs::path dir = QNTestTempDir("qnhost-document-cli");
  const std::string existing = (dir / "existing.qnd").string();
  // The file serves two kinds of case: it is in the way of a dp-sql without --force, and it is not
  // a document when refresh or show try to open it.
  WriteFile(existing, "not a document");
  const std::string universe = std::string(QN_SOURCE_ROOT) + "/samples/retail.json";
  // Code 2 stands for a command line that is wrong in itself, and code 1 for a well-formed one
  // that is then refused, such as a file that exists or cannot be opened.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    const char* err;
  } cases[] = {
      {"dp-sql without document", {"dp-sql", "--universe", universe, "--sql", "SELECT 1"}, 2, "which document"},
      {"dp-sql without SQL", {"dp-sql", existing, "--universe", universe}, 2, "--sql TEXT is needed"},
      {"dp-sql without universe", {"dp-sql", existing, "--sql", "SELECT 1"}, 2, "--universe U.json is needed"},
      {"dp-sql over a file", {"dp-sql", existing, "--universe", universe, "--sql", "SELECT 1"}, 1, "give --force"},
      {"dp-sql, unknown option", {"dp-sql", existing, "--nope"}, 2, "--nope"},
      {"dp-sql, universe not NAME.json", {"dp-sql", (dir / "n.qnd").string(), "--universe", existing, "--sql", "S"},
       1, "must be named NAME.json"},
      {"refresh of a missing file", {"refresh", (dir / "missing.qnd").string()}, 1, "cannot be opened"},
      {"refresh of a non-document", {"refresh", existing}, 1, "cannot be opened as a document"},
      {"refresh, two documents", {"refresh", existing, existing}, 2, "one document at a time"},
      {"show of a non-document", {"show", existing}, 1, "cannot be opened as a document"},
      {"show, unknown format", {"show", existing, "--format", "xml"}, 2, "unknown format 'xml'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), QNHOST_PATH);
    const HostRun r = Start(args, {});
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // No refused command may have written to the file, including the dp-sql that named it as its
  // target.
  EXPECT_EQ(ReadFile(existing), "not a document");
}

// Help has to go to standard output with exit code 0, unlike the refusals above, whose text is
// looked for on standard error.
TEST(QNHostDocumentCommands, HelpDocumentsTheLayoutAndTheExitCodes) {
  for (const char* command : {"dp-sql", "refresh", "show"}) {
    SCOPED_TRACE(command);
    const HostRun r = Start({QNHOST_PATH, command, "--help"}, {});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("exit codes: 0 success"), std::string::npos) << r.out;
  }
  const HostRun show = Start({QNHOST_PATH, "show", "--help"}, {});
  EXPECT_NE(show.out.find("## PROVIDER SECTION [RESULT] ROWS"), std::string::npos) << show.out;
}

// The sample retail database: a failed statement writes no document, and
// the geography's three columns make one dimension.
TEST(QNHostDocumentSamples, TheSampleGeographyGivesOneDimension) {
  const fs::path dir = QNTestTempDir("qnhost-document-samples");
  const std::string database = (dir / "retail.sqlite").string();
  ASSERT_EQ(Start({QNHOST_PATH, "samples", "--sqlite", database, "--force"}, {}).code, 0);
  // The universe's connection is pointed at the database just built, and a profile set in the
  // tester's own environment is removed for the child.
  const Launch launch = {.environment = {{"QN_RETAIL_CONNECT", database}, {"QN_UNIVERSE_PROFILE", std::nullopt}}};
  const std::string universe = std::string(QN_SOURCE_ROOT) + "/samples/retail.json";
  const std::string document = (dir / "geography.qnd").string();

  // Neither dp-sql here has --force. A file left behind by this failed run would therefore also
  // make the next one refuse to write.
  HostRun r = Start({QNHOST_PATH, "dp-sql", document, "--universe", universe, "--sql", "SELECT NO_SUCH FROM CITIES"},
                    launch);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("NO_SUCH"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(document));

  r = Start({QNHOST_PATH, "dp-sql", document, "--universe", universe, "--detect", "--sql",
             "SELECT COUNTRY_NAME, REGION_NAME, CITY_NAME FROM CITIES, REGIONS, COUNTRIES "
             "WHERE CITIES.REGION_ID = REGIONS.REGION_ID AND REGIONS.COUNTRY_ID = COUNTRIES.COUNTRY_ID"},
            launch);
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<ShowSection> sections;
  ASSERT_TRUE(ParseShowSections(r.out, sections)) << r.out;
  const ShowSection* dimensions = FindSection(sections, "dimensions");
  ASSERT_NE(dimensions, nullptr);
  const std::vector<std::string> ids = SectionColumn(*dimensions, "dimension");
  ASSERT_EQ(ids.size(), 3u) << r.out;
  // The same check as on the small table, but with rows that come through two joins.
  EXPECT_TRUE(ids[0] == ids[1] && ids[1] == ids[2]) << r.out;
  EXPECT_EQ(SectionColumn(*dimensions, "column"), (std::vector<std::string>{"COUNTRY_NAME", "REGION_NAME", "CITY_NAME"}));
}

}  // namespace
