// samples/retail.json through the universe layer: it loads under both
// parameter profiles, and the SQL the layer renders for every object and
// predefined condition runs on the SQLite sample, with derived tables given
// "Table__n" texts the way the SQL generator gives them.
#include <memory>

#include "sample_db.h"
#include "universe_json/file_universe.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "universe/universe_tables.h"
#include "universe_statements.h"

namespace {

// A failed load is recorded as a non-fatal test failure and the pointer is still returned, so
// callers assert that it is not null before using it.
std::unique_ptr<QNFileUniverse> Load(const char* profile) {
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  QNUniverseLoadOptions options;
  options.profile = profile;
  const QNSuccess s = QNFileUniverse::FromFile(RetailUniversePath(), options, universe, error);
  EXPECT_TRUE(s.IsSuccess()) << profile << ": " << error.c_str();
  return universe;
}

TEST(RetailUniverseLoaderTest, LoadsUnderBothProfiles) {
  struct Case {
    const char* profile;
    const char* minus;
  } cases[] = {{"sqlite", "EXCEPT"}, {"postgresql", "EXCEPT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    auto universe = Load(c.profile);
    ASSERT_NE(universe, nullptr);
    QNParameters* parameters = universe->GetParameters();
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->GetUnionText().str(), "UNION");
    EXPECT_EQ(parameters->GetMinusText().str(), c.minus);
    const QNOperatorEntry* equal = parameters->GetOperator("EQUAL");
    ASSERT_NE(equal, nullptr);
    EXPECT_EQ(equal->sql.str(), "=");
    // Every condition operator is offered, NOT BETWEEN included.
    const QNOperatorEntry* notBetween = parameters->GetOperator("NOT_BETWEEN");
    ASSERT_NE(notBetween, nullptr);
    EXPECT_EQ(notBetween->sql.str(), "NOT BETWEEN");
  }
}

TEST(RetailUniverseLoaderTest, RenderedSqlOfEveryItemRunsOnTheSqliteSample) {
  auto universe = Load("sqlite");
  ASSERT_NE(universe, nullptr);
  QNUniverseTables* tables = universe->GetTables();
  QNPtrList<QNUniverseTable>* list = tables->GetTableList(kQNTablesAll);
  ASSERT_NE(list, nullptr);
  // FROM items by table id, and the texts the references render to.
  std::map<int32_t, std::string> fromItems;
  QNTableTextMap map;
  for (int i = 0; i < list->Count(); ++i) {
    const QNUniverseTable* t = list->At(i);
    const std::string name = t->GetSqlName(0).str();
    if (t->IsDerived()) {
      // The alias is built from the table id: table 7 gives "Table__7", which goes into the text
      // map for references and after the definition in the FROM item.
      const std::string alias = "Table__" + std::to_string(t->GetId());
      map.Set(t->GetId(), QNString(alias));
      fromItems[t->GetId()] = t->GetDefinition().str() + " " + alias;
    } else if (t->IsAlias()) {
      QNString aliased;
      ASSERT_TRUE(t->GetAliasedTableName(aliased).IsSuccess()) << name;
      fromItems[t->GetId()] = aliased.str() + " " + name;
    } else {
      // A table that is neither derived nor an alias must exist in the generated schema under its
      // own name.
      EXPECT_NE(FindRetailTable(name), nullptr) << name;
      fromItems[t->GetId()] = name;
    }
  }
  tables->ReleaseList(list);

  QNUniverseDictionary* dictionary = universe->GetDictionary();
  SqliteFile db(SmallSampleDb());
  // An ASSERT in this lambda leaves only the current item, so the loops below go on to the
  // remaining ones, and the trace names the item that failed.
  auto run = [&](QNUniverseItem* item, bool isObject) {
    SCOPED_TRACE(item->GetName(0).str());
    ASSERT_TRUE(item->PrepareTables().IsSuccess());
    std::string from;
    for (int i = 0; i < item->GetTableCount(); ++i) {
      if (!from.empty()) from += ", ";
      // Using at() makes a table id missing from the list throw, where operator[] would quietly
      // add an empty FROM item.
      from += fromItems.at(item->GetTable(i));
    }
    ASSERT_FALSE(from.empty());
    QNString select, where;
    std::string sql;
    if (isObject) {
      ASSERT_TRUE(item->GetSelectSql(select, map, kQNSqlRender).IsSuccess());
      ASSERT_TRUE(item->GetWhereSql(where, map, kQNSqlRender).IsSuccess());
      // The added 1 = 0 lets the statement run without reading rows. The parentheses matter
      // because AND binds tighter than OR: a filter "a OR b" without them would become "a OR (b
      // AND 1 = 0)".
      sql = "SELECT " + select.str() + " FROM " + from + " WHERE " +
            (where.IsEmpty() ? "" : "(" + where.str() + ") AND ") + "1 = 0";
    } else {
      ASSERT_TRUE(item->GetConditionSql(where, map, kQNSqlRender).IsSuccess());
      sql = "SELECT COUNT(*) FROM " + from + " WHERE " + where.str();
    }
    // A leftover "@T(" means that a table reference was not rendered.
    EXPECT_EQ(sql.find("@T("), std::string::npos) << sql;
    EXPECT_EQ(db.PrepareError(sql), "") << sql;
  };
  QNIntList* objects = dictionary->GetClassObjects(0, 1, nullptr, kQNListAll);
  ASSERT_NE(objects, nullptr);
  // Comparing with the dictionary's own count shows that the loop below leaves no object out.
  EXPECT_EQ(objects->Count(), dictionary->GetObjectCount());
  for (int i = 0; i < objects->Count(); ++i) run(dictionary->GetObject((*objects)[i]), true);
  dictionary->ReleaseList(objects);
  QNIntList* conditions = dictionary->GetClassConditions(0, 1, kQNListAll);
  ASSERT_NE(conditions, nullptr);
  // An empty list would let the loop pass without checking anything.
  EXPECT_GT(conditions->Count(), 0);
  for (int i = 0; i < conditions->Count(); ++i)
    run(dictionary->GetCondition((*conditions)[i]), false);
  dictionary->ReleaseList(conditions);
}

}  // namespace
