// samples/retail.json against the generated database: every SQL text runs
// on the SQLite sample, every table is a generated one, the joins make the
// loops the two contexts resolve, and the hierarchies name real objects.
#include <map>
#include <numeric>

#include "sample_db.h"
#include "universe_statements.h"

namespace {

// Joins as pairs of table names, with their ids and shortcut flags.
struct JoinEdge {
  int id;
  std::string a, b;
  bool shortcut;
};

std::vector<JoinEdge> Edges(RetailUniverseFile& file) {
  std::vector<JoinEdge> edges;
  for (const auto& j : file.Json()["joins"])
    edges.push_back({j["id"].get<int>(), file.Resolve(j["tables"][0]),
                     file.Resolve(j["tables"][1]), j.value("shortcut", false)});
  return edges;
}

// True when the joins accepted by keep make a cycle among their tables.
template <typename Keep>
bool HasCycle(const std::vector<JoinEdge>& edges, Keep keep) {
  std::map<std::string, std::string> parent;
  std::function<std::string(const std::string&)> root = [&](const std::string& t) {
    auto it = parent.find(t);
    if (it == parent.end() || it->second == t) return t;
    return it->second = root(it->second);
  };
  for (const auto& e : edges) {
    if (!keep(e)) continue;
    const std::string ra = root(e.a), rb = root(e.b);
    if (ra == rb) return true;
    parent[ra] = rb;
  }
  return false;
}

TEST(RetailUniverseTest, EverySqlTextRunsOnTheSqliteSample) {
  RetailUniverseFile file(RetailUniversePath());
  ASSERT_EQ(file.Error(), "");
  std::vector<UniverseStatement> statements = file.Statements();
  const auto profile = file.ProfileStatements("sqlite");
  statements.insert(statements.end(), profile.begin(), profile.end());
  ASSERT_EQ(file.Error(), "");
  ASSERT_GT(statements.size(), 40u);
  SqliteFile db(SmallSampleDb());
  for (const auto& s : statements) {
    SCOPED_TRACE(s.what + ": " + s.sql);
    EXPECT_EQ(db.PrepareError(s.sql), "");
    if (s.expectRows) {
      EXPECT_GT(db.Scalar(s.sql), 0);
    }
  }
}

TEST(RetailUniverseTest, TablesAreTheGeneratedTables) {
  RetailUniverseFile file(RetailUniversePath());
  ASSERT_EQ(file.Error(), "");
  std::set<std::string> plain;
  for (const auto& t : file.Json()["tables"]) {
    const std::string name = t["name"].get<std::string>();
    SCOPED_TRACE(name);
    if (t.contains("alias_of")) {
      EXPECT_NE(FindRetailTable(file.Resolve(t["alias_of"])), nullptr);
      EXPECT_EQ(FindRetailTable(name), nullptr);  // an alias must not hide a real table
    } else if (!t.contains("derived")) {
      EXPECT_NE(FindRetailTable(name), nullptr);
      plain.insert(name);
    }
  }
  // Every generated table is reachable from the universe.
  for (const auto& t : RetailTables()) EXPECT_TRUE(plain.count(std::string(t.name))) << t.name;
}

TEST(RetailUniverseTest, ContextsResolveTheLoopsOfTheTwoFactTables) {
  RetailUniverseFile file(RetailUniversePath());
  ASSERT_EQ(file.Error(), "");
  const auto edges = Edges(file);
  // Shortcuts are not paths of their own; without them the joins still loop.
  EXPECT_TRUE(HasCycle(edges, [](const JoinEdge& e) { return !e.shortcut; }));
  EXPECT_TRUE(HasCycle(edges, [](const JoinEdge&) { return true; }));

  std::set<int> covered;
  std::map<std::string, std::set<std::string>> contextTables;
  for (const auto& c : file.Json()["contexts"]) {
    const std::string name = c["name"].get<std::string>();
    SCOPED_TRACE(name);
    std::set<int> ids;
    for (const auto& j : c["joins"]) ids.insert(j.get<int>());
    covered.insert(ids.begin(), ids.end());
    EXPECT_FALSE(HasCycle(edges, [&](const JoinEdge& e) { return ids.count(e.id) > 0; }));
    for (const auto& e : edges) {
      if (!ids.count(e.id)) continue;
      EXPECT_FALSE(e.shortcut);
      contextTables[name].insert({e.a, e.b});
    }
  }
  for (const auto& e : edges) {
    if (!e.shortcut) {
      EXPECT_TRUE(covered.count(e.id)) << "join " << e.id << " in no context";
    }
  }

  // Each fact table lives in one context only; the shared dimensions in both.
  ASSERT_EQ(contextTables.size(), 2u);
  EXPECT_TRUE(contextTables["Sales"].count("ORDER_LINES"));
  EXPECT_FALSE(contextTables["Sales"].count("RETURNS"));
  EXPECT_TRUE(contextTables["Returns"].count("RETURNS"));
  EXPECT_FALSE(contextTables["Returns"].count("ORDERS"));
  for (const char* shared : {"PRODUCTS", "STORES", "CALENDAR"}) {
    EXPECT_TRUE(contextTables["Sales"].count(shared)) << shared;
    EXPECT_TRUE(contextTables["Returns"].count(shared)) << shared;
  }
}

TEST(RetailUniverseTest, HierarchiesAndDetailsNameObjectsOfTheFile) {
  RetailUniverseFile file(RetailUniversePath());
  ASSERT_EQ(file.Error(), "");
  std::map<int, std::string> objects;
  for (const auto& o : file.Json()["objects"])
    objects[o["id"].get<int>()] = o["name"].get<std::string>();
  std::set<std::string> names;
  for (const auto& h : file.Json()["hierarchies"]) {
    names.insert(h["name"].get<std::string>());
    EXPECT_GE(h["levels"].size(), 3u);
    for (const auto& level : h["levels"])
      EXPECT_TRUE(objects.count(level.get<int>())) << h["name"] << " level " << level;
  }
  EXPECT_EQ(names, (std::set<std::string>{"Time", "Geography", "Products"}));
  for (const auto& o : file.Json()["objects"]) {
    if (o.contains("dimension")) {
      EXPECT_TRUE(objects.count(o["dimension"].get<int>())) << o["id"];
    }
  }
  for (const char* profile : {"sqlite", "postgresql", "postgresql-odbc"})
    EXPECT_TRUE(file.Json()["profiles"].contains(profile)) << profile;
}

}  // namespace
