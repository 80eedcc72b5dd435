// Prompt answers of qnhost new and refresh on documents of the query
// technique, as a user gives them: a prompt nobody answered fails the
// command, names its question and writes nothing; an answered one selects
// exactly the database's rows for that value; refresh takes another answer
// or keeps the one stored at the last run. On SQLite and, when QN_PG_CONNECT
// names the test server, on PostgreSQL.
#include <gtest/gtest.h>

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
using qnhost_tests::ShowSection;
using qnhost_tests::SplitText;
using qnhost_tests::Start;
using qnhost_tests::WriteFile;

constexpr const char* kQuestion = "Which channel?";

// The cities of the channel asked for, by number.
constexpr const char* kCitiesOfChannelQuery = R"({"name": "Cities of a channel", "requests": [{
  "results": [{"class": "Items", "object": "City"}, {"class": "Items", "object": "Number"}],
  "conditions": [{"class": "Items", "object": "Channel", "operator": "EQUAL", "operand": "prompt",
                  "values": ["Which channel?"]}],
  "sorts": [{"class": "Items", "object": "Number"}]}]})";

struct Item {
  int number;
  const char* city;
  const char* channel;
};

// Channels chosen so that a match must be exact: "Web" is a prefix of
// "Webshop", and a channel's case differs from another's.
constexpr Item kItems[] = {
    {1, "Paris", "Web"},   {2, "Lyon", "Shop"},    {3, "Nice", "Web"},
    {4, "Lille", "Webshop"}, {5, "Brest", "web"}, {6, "Dijon", "Shop"},
};

// The rows the database holds for the channels, in the query's order, as
// qnhost prints them.
std::vector<std::string> RowsOfChannels(const std::vector<std::string>& channels) {
  std::vector<std::string> rows;
  for (const Item& item : kItems)
    for (const std::string& channel : channels)
      if (channel == item.channel) rows.push_back(std::string(item.city) + "\t" + std::to_string(item.number));
  return rows;
}

class QNHostAnswersTest : public BackendTest {
 protected:
  void SetUp() override {
    dir = QNTestTempDir(GetParam() == Backend::Sqlite ? "qnhost-answers-sqlite" : "qnhost-answers-pg");
    universes = dir / "universes";
    fs::create_directories(universes);
    std::string connection;
    PrepareBackend(dir, "a", connection);
    if (HasFatalFailure() || IsSkipped()) return;
    universe = universes / "a.json";
    WriteFile(universe, UniverseJson(connection));
    std::vector<std::string> statements = {"DROP TABLE IF EXISTS " + table,
                                           "CREATE TABLE " + table + " (N INTEGER, CITY VARCHAR(40), CHANNEL VARCHAR(20))"};
    for (const Item& item : kItems)
      statements.push_back("INSERT INTO " + table + " VALUES (" + std::to_string(item.number) + ", '" + item.city +
                           "', '" + item.channel + "')");
    ASSERT_TRUE(QNTestSqlExecute(layer, connect, statements));
    query = dir / "cities-of-channel.json";
    WriteFile(query, kCitiesOfChannelQuery);
    document = (dir / "channel.qnd").string();
  }

  std::string UniverseJson(const std::string& connection) {
    return R"({"format": "qn-universe", "version": 1, "name": "Answers", "connection": )" + connection + R"(,
      "parameters": {"RDBMS": {"GENERAL": {"EQUAL": "=", "IN_LIST": "IN", "NOT_IN_LIST": "NOT IN", "UNION": "UNION", "INTERSECT": "INTERSECT",
        "MINUS": "EXCEPT"}}},
      "tables": [{"id": 1, "name": ")" + table + R"("}],
      "classes": [{"id": 10, "name": "Items"}],
      "objects": [
        {"id": 11, "name": "Number", "class": 10, "select": "@T()" + table + R"().N", "type": "number"},
        {"id": 12, "name": "City", "class": 10, "select": "@T()" + table + R"().CITY"},
        {"id": 13, "name": "Channel", "class": 10, "select": "@T()" + table + R"().CHANNEL"}]})";
  }

  HostRun Host(std::vector<std::string> args) {
    args.insert(args.begin(), QNHOST_PATH);
    return Start(args, {.environment = environment});
  }

  HostRun New(const std::vector<std::string>& answers) {
    std::vector<std::string> args = {"new", document, universe.string(), query.string()};
    for (const std::string& answer : answers) args.insert(args.end(), {"--answer", answer});
    return Host(args);
  }

  HostRun Refresh(const std::vector<std::string>& answers) {
    std::vector<std::string> args = {"refresh", document, "--universes", universes.string()};
    for (const std::string& answer : answers) args.insert(args.end(), {"--answer", answer});
    return Host(args);
  }

  // The rows new printed, without its header line.
  static std::vector<std::string> PrintedRows(const HostRun& r) {
    const std::vector<std::string> lines = SplitText(r.out, '\n');
    if (lines.empty()) return {"<no header>"};
    return std::vector<std::string>(lines.begin() + 1, lines.end());
  }

  // The rows of the provider's result, as show prints them.
  std::vector<std::string> ShownRows() {
    const HostRun r = Host({"show", document, "--universes", universes.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<ShowSection> sections;
    EXPECT_TRUE(ParseShowSections(r.out, sections)) << r.out;
    const ShowSection* result = FindSection(sections, "result");
    return result != nullptr ? result->rows : std::vector<std::string>{"<no result section>"};
  }

  fs::path dir;
  fs::path universes;
  fs::path universe;
  fs::path query;
  std::string document;
};

TEST_P(QNHostAnswersTest, NewWithoutAnAnswerFailsNamingTheQuestionAndWritesNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;
  } cases[] = {
      {"no answer at all", {}},
      {"an answer to another question", {"Which city?=Paris"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HostRun r = New(c.answers);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(std::string("\"") + kQuestion + "\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--answer"), std::string::npos) << "the message says how to answer:\n" << r.err;
    EXPECT_EQ(r.out, "") << "no rows without a run";
    EXPECT_FALSE(fs::exists(document));
  }
}

TEST_P(QNHostAnswersTest, AnswersOfNewAndRefreshSelectTheirRowsAndRefreshKeepsTheStoredOne) {
  const std::vector<std::string> web = RowsOfChannels({"Web"});
  const std::vector<std::string> shop = RowsOfChannels({"Shop"});
  ASSERT_EQ(web, (std::vector<std::string>{"Paris\t1", "Nice\t3"}));

  // new: exactly the rows of the answered channel, printed and stored.
  const HostRun made = New({std::string(kQuestion) + "=Web"});
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(PrintedRows(made), web) << made.out;
  EXPECT_NE(made.err.find(std::string("@variable('") + kQuestion + "')"), std::string::npos)
      << "the statement shown keeps the prompt:\n" << made.err;
  EXPECT_EQ(made.err.find("'Web'"), std::string::npos) << made.err;
  EXPECT_EQ(ShownRows(), web);

  // refresh with another answer: the other channel's rows, saved.
  HostRun r = Refresh({std::string(kQuestion) + "=Shop"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ShownRows(), shop);

  // refresh without an answer keeps the stored one ("Shop", not "Web"), on
  // the database as it is now.
  ASSERT_TRUE(QNTestSqlExecute(layer, connect, {"INSERT INTO " + table + " VALUES (7, 'Metz', 'Shop')",
                                                "INSERT INTO " + table + " VALUES (8, 'Caen', 'Web')"}));
  r = Refresh({});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> shopNow = shop;
  shopNow.push_back("Metz\t7");
  EXPECT_EQ(ShownRows(), shopNow);

  // An answer to a question the query does not ask is said to be unused,
  // and changes nothing.
  r = Refresh({"Which city?=Paris"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("\"Which city?\""), std::string::npos) << r.err;
  EXPECT_EQ(ShownRows(), shopNow);
}

// A prompt of a list condition takes one value or several, each answer's
// values separated by commas; new and refresh select the rows of exactly
// those values.
TEST_P(QNHostAnswersTest, AListConditionsPromptTakesOneValueOrSeveral) {
  struct Case {
    const char* op;
    const char* answer;
    std::vector<std::string> rows;
  };
  std::vector<std::string> notWeb;
  for (const Item& item : kItems)
    if (std::string(item.channel) != "Web") notWeb.push_back(std::string(item.city) + "\t" + std::to_string(item.number));
  const Case cases[] = {
      {"IN_LIST", "Web,Shop", RowsOfChannels({"Web", "Shop"})},
      {"IN_LIST", "Webshop", RowsOfChannels({"Webshop"})},
      {"IN_LIST", "web,Webshop,Nowhere", RowsOfChannels({"web", "Webshop"})},
      {"NOT_IN_LIST", "Web", notWeb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.answer);
    std::string json = kCitiesOfChannelQuery;
    const std::string equal = "\"EQUAL\"";
    json.replace(json.find(equal), equal.size(), std::string("\"") + c.op + "\"");
    WriteFile(query, json);
    fs::remove(document);
    const HostRun made = New({std::string(kQuestion) + "=" + c.answer});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(PrintedRows(made), c.rows) << made.out;
    EXPECT_EQ(ShownRows(), c.rows);
  }
  // refresh of the last document with an answer of two values.
  const HostRun r = Refresh({std::string(kQuestion) + "=Web,web"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> others;
  for (const Item& item : kItems)
    if (std::string(item.channel) != "Web" && std::string(item.channel) != "web")
      others.push_back(std::string(item.city) + "\t" + std::to_string(item.number));
  EXPECT_EQ(ShownRows(), others);
}

INSTANTIATE_TEST_SUITE_P(Backends, QNHostAnswersTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

}  // namespace
