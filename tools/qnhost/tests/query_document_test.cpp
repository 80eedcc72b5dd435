// qnhost's commands on documents of the query technique, as a user runs
// them: new reads a query on a universe file and writes a document whose
// data provider ran it, show opens that provider on its universe and prints
// its query, SQL and columns beside the kernel's sections, refresh runs the
// stored query again. Each behaviour on SQLite and, when QN_PG_CONNECT
// names the test server, on PostgreSQL with the login taken from the
// universe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "backend_setup.h"
#include "host_process.h"
#include "show_sections.h"
#include "testkit/layers.h"
#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using qnhost_tests::Backend;
using qnhost_tests::BackendName;
using qnhost_tests::BackendTest;
using qnhost_tests::FindSection;
using qnhost_tests::HostRun;
using qnhost_tests::ParseShowSections;
using qnhost_tests::ReadFile;
using qnhost_tests::SectionColumn;
using qnhost_tests::ShowSection;
using qnhost_tests::Start;
using qnhost_tests::WriteFile;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The cities by number: two objects of one table, sorted.
constexpr const char* kCitiesQuery = R"({"name": "Cities", "requests": [{
  "results": [{"class": "Items", "object": "City"}, {"class": "Items", "object": "Number"}],
  "sorts": [{"class": "Items", "object": "Number"}]}]})";
// Objects of two tables no join links: a cartesian product.
constexpr const char* kCartesianQuery = R"({"name": "Both", "requests": [{
  "results": [{"class": "Items", "object": "City"}, {"class": "Other", "object": "Code"}]}]})";

class QNHostQueryDocumentTest : public BackendTest {
 protected:
  void SetUp() override {
    dir = QNTestTempDir(GetParam() == Backend::Sqlite ? "qnhost-query-sqlite" : "qnhost-query-pg");
    universes = dir / "universes";
    fs::create_directories(universes);
    std::string connection;
    PrepareBackend(dir, "q", connection);
    if (HasFatalFailure() || IsSkipped()) return;
    other = table + "_OTHER";
    universe = universes / "q.json";
    WriteFile(universe, UniverseJson("Query items", connection, ""));
    // The same tables in a universe that forbids cartesian products.
    forbidding = universes / "forbidding.json";
    WriteFile(forbidding,
              UniverseJson("Forbidding", connection, R"("options": {"cartesian_forbidden": true},)"));
    ASSERT_TRUE(QNTestSqlExecute(layer, connect,
                                 {"DROP TABLE IF EXISTS " + table, "DROP TABLE IF EXISTS " + other,
                                  "CREATE TABLE " + table + " (N INTEGER, CITY VARCHAR(40))",
                                  "CREATE TABLE " + other + " (CODE VARCHAR(10))",
                                  "INSERT INTO " + other + " VALUES ('a'), ('b')"}));
    query = dir / "cities.json";
    WriteFile(query, kCitiesQuery);
    document = (dir / "cities.qnd").string();
  }

  std::string UniverseJson(const std::string& name, const std::string& connection, const std::string& options) {
    return R"({"format": "qn-universe", "version": 1, "name": ")" + name + R"(", "connection": )" + connection +
           R"(, )" + options + R"(
      "parameters": {"RDBMS": {"GENERAL": {"EQUAL": "=", "UNION": "UNION", "INTERSECT": "INTERSECT",
        "MINUS": "EXCEPT"}}},
      "tables": [{"id": 1, "name": ")" + table + R"("}, {"id": 2, "name": ")" + other + R"("}],
      "classes": [{"id": 10, "name": "Items"}, {"id": 20, "name": "Other"}],
      "objects": [
        {"id": 11, "name": "Number", "class": 10, "select": "@T()" + table + R"().N", "type": "number"},
        {"id": 12, "name": "City", "class": 10, "select": "@T()" + table + R"().CITY"},
        {"id": 21, "name": "Code", "class": 20, "select": "@T()" + other + R"().CODE"}]})";
  }

  void TearDown() override {
    BackendTest::TearDown();
    if (!other.empty()) (void)QNTestSqlExecute(layer, connect, {"DROP TABLE IF EXISTS " + other});
  }

  ::testing::AssertionResult Insert(const std::vector<std::string>& rows) {
    std::vector<std::string> statements;
    for (const std::string& row : rows) statements.push_back("INSERT INTO " + table + " VALUES (" + row + ")");
    return QNTestSqlExecute(layer, connect, statements);
  }

  HostRun Host(std::vector<std::string> args) {
    args.insert(args.begin(), QNHOST_PATH);
    return Start(args, {.environment = environment});
  }

  HostRun New(const fs::path& queryFile, std::vector<std::string> extra = {}, const fs::path& on = {}) {
    std::vector<std::string> args = {"new", document, (on.empty() ? universe : on).string(), queryFile.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Host(args);
  }

  std::vector<ShowSection> Show() {
    const HostRun r = Host({"show", document, "--universes", universes.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<ShowSection> sections;
    EXPECT_TRUE(ParseShowSections(r.out, sections)) << r.out;
    return sections;
  }

  // The rows of the provider's one result, as show prints them.
  std::vector<std::string> ShownRows(const std::vector<ShowSection>& sections) {
    const ShowSection* result = FindSection(sections, "result");
    return result != nullptr ? result->rows : std::vector<std::string>{"<no result section>"};
  }

  fs::path dir;
  fs::path universes;
  fs::path universe;
  fs::path forbidding;
  fs::path query;
  std::string other;
  std::string document;
};

TEST_P(QNHostQueryDocumentTest, NewShowAndRefreshTakeTheQueryFromDatabaseToDocumentAndBack) {
  ASSERT_TRUE(Insert({"2, 'Versailles'", "1, 'Paris'", "3, 'Marseille'"}));
  const std::vector<std::string> firstRows = {"Paris\t1", "Versailles\t2", "Marseille\t3"};

  // new: the SQL on standard error, a header and the fetched rows on standard output.
  const HostRun made = New(query);
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_NE(Lower(made.err).find("from\r\n  " + Lower(table)), std::string::npos) << made.err;
  const std::vector<std::string> printed = qnhost_tests::SplitText(made.out, '\n');
  ASSERT_EQ(printed.size(), 1 + firstRows.size()) << made.out;
  EXPECT_EQ(std::vector<std::string>(printed.begin() + 1, printed.end()), firstRows);
  ASSERT_TRUE(fs::exists(document));
  if (!password.empty()) {
    EXPECT_EQ(ReadFile(document).find(password), std::string::npos) << "the login is never written";
  }

  // show: the kernel's sections, then the query technique's own.
  std::vector<ShowSection> sections = Show();
  EXPECT_EQ(ShownRows(sections), firstRows);
  const ShowSection* universeSection = FindSection(sections, "universe");
  ASSERT_NE(universeSection, nullptr);
  EXPECT_EQ(universeSection->rows, std::vector<std::string>{"q\tQuery items"});
  const ShowSection* querySection = FindSection(sections, "query");
  ASSERT_NE(querySection, nullptr);
  EXPECT_EQ(querySection->rows, (std::vector<std::string>{"1\tItems\tCity", "1\tItems\tNumber"}));
  const ShowSection* sql = FindSection(sections, "sql");
  ASSERT_NE(sql, nullptr);
  ASSERT_EQ(sql->rows.size(), 1u);
  EXPECT_EQ(sql->rows[0].rfind("SELECT", 0), 0u) << sql->rows[0];
  EXPECT_NE(Lower(sql->rows[0]).find(Lower(table) + ".city"), std::string::npos) << sql->rows[0];
  const ShowSection* columns = FindSection(sections, "query_columns");
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(SectionColumn(*columns, "name"), (std::vector<std::string>{"City", "Number"}));
  const std::vector<std::string> tables = SectionColumn(*columns, "table");
  const std::vector<std::string> locals = SectionColumn(*columns, "local_name");
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0], tables[1]) << "one request, one result table";
  EXPECT_EQ(FindSection(sections, "result")->words[2], tables[0]);
  EXPECT_EQ(locals, (std::vector<std::string>{tables[0] + ".12", tables[0] + ".11"}));
  const ShowSection* history = FindSection(sections, "history");
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(SectionColumn(*history, "rows"), std::vector<std::string>{"3"});

  // refresh: the database changed; the stored query runs again and is saved.
  ASSERT_TRUE(Insert({"4, 'Nice'"}));
  const HostRun refreshed = Host({"refresh", document, "--universes", universes.string()});
  ASSERT_EQ(refreshed.code, 0) << refreshed.err;
  sections = Show();
  std::vector<std::string> secondRows = firstRows;
  secondRows.push_back("Nice\t4");
  EXPECT_EQ(ShownRows(sections), secondRows);
  history = FindSection(sections, "history");
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(SectionColumn(*history, "rows"), (std::vector<std::string>{"4", "3"}));
  querySection = FindSection(sections, "query");
  ASSERT_NE(querySection, nullptr);
  EXPECT_EQ(querySection->rows.size(), 2u) << "the query is stored again whole";
  if (!password.empty()) {
    EXPECT_EQ(ReadFile(document).find(password), std::string::npos) << "the login is never written";
  }
}

TEST_P(QNHostQueryDocumentTest, FailuresWriteNothingAndSayWhy) {
  ASSERT_TRUE(Insert({"1, 'Paris'"}));

  // Nobody is asked about a cartesian product in batch mode: it runs,
  // unless the universe forbids it; then nothing is written.
  const fs::path cartesian = dir / "cartesian.json";
  WriteFile(cartesian, kCartesianQuery);
  HostRun r = New(cartesian, {}, forbidding);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("error -2004"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing is written"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(document));
  r = New(cartesian);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(qnhost_tests::SplitText(r.out, '\n').size(), 1u + 2u) << "one city times two codes:\n" << r.out;

  ASSERT_EQ(New(query, {"--force"}).code, 0);
  const std::string before = ReadFile(document);

  // An existing document is replaced only with --force.
  r = New(query);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("give --force"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(document), before);

  // show and refresh need the universe's folder: the message says so.
  fs::create_directories(dir / "elsewhere");
  for (const char* command : {"show", "refresh"}) {
    SCOPED_TRACE(command);
    r = Host({command, document, "--universes", (dir / "elsewhere").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("\"q\""), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(document), before);
  }
  r = Host({"show", document, "--universes", (dir / "elsewhere").string()});
  EXPECT_NE(r.err.find("--universes"), std::string::npos) << r.err;

  // The database refuses the stored query: the refresh says so, the document stays.
  ASSERT_TRUE(QNTestSqlExecute(layer, connect, {"DROP TABLE " + table}));
  r = Host({"refresh", document, "--universes", universes.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("#DP#1"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("left as it was"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(document), before);
  EXPECT_EQ(Host({"show", document, "--universes", universes.string()}).code, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, QNHostQueryDocumentTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

// What the help of the three commands promises about query documents.
TEST(QNHostQueryDocumentCommands, HelpSaysHowQueryDocumentsAreKnownAndRun) {
  struct Case {
    const char* command;
    const char* says;
  } cases[] = {
      {"new", "cartesian"},
      {"new", "batch"},
      {"show", "QPAN Format"},
      {"show", "--universes DIR"},
      {"refresh", "without panel"},
      {"new", "cannot hold a comma"},
      {"refresh", "cannot hold a comma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + ": " + c.says);
    const HostRun r = Start({QNHOST_PATH, c.command, "--help"}, {});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  const HostRun wrong = Start({QNHOST_PATH, "new", "only.qnd", "u.json"}, {});
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.err.find("QUERY.json"), std::string::npos) << wrong.err;
}

}  // namespace
