// Every operation of the universe interfaces, against the sales fixture, as
// tables of cases per interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "universe_json/file_universe.h"

namespace {

// Gives each test its own freshly loaded sales universe. Tests here change state, such as selected
// versions, the user's access level and the parameter name, and googletest builds a new fixture
// object per test, so no change reaches the next one.
class UniverseInterfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    u = LoadSales();
    // LoadSales reports a failed load without stopping. This fatal check does stop, and googletest
    // then skips the test body, so no test runs on a null universe.
    ASSERT_TRUE(u);
    dict = u->GetDictionary();
  }
  // Renders the select text of an object under its currently selected version, which is how the
  // Versions test sees a selection take effect. An id that is not an object would give a null
  // pointer here, so pass object ids only.
  QNString Select(int32_t id, const QNTableTextMap& map = {}) {
    QNString out;
    EXPECT_TRUE(dict->GetObject(id)->GetSelectSql(out, map, kQNSqlRender).IsSuccess());
    return out;
  }
  // Collects the table ids of an item in the item's own order; the first one is what GetFirstTable
  // is compared with.
  std::vector<int32_t> Tables(int32_t id) {
    QNUniverseItem* item = dict->GetItem(id);
    // Run before the tables are counted, and again on each call, so that the list reflects a
    // version selected or dropped since the last one.
    EXPECT_TRUE(item->PrepareTables().IsSuccess());
    std::vector<int32_t> t;
    for (int k = 0; k < item->GetTableCount(); ++k) t.push_back(item->GetTable(k));
    return t;
  }
  std::unique_ptr<QNFileUniverse> u;
  // Borrowed from u and valid only while u lives, so a test that replaced u would have to fetch it
  // again.
  QNUniverseDictionary* dict = nullptr;
};

// Covers a plain table, an alias and a derived table, then the lists, the restrictions and the
// answers for unknown ids.
TEST_F(UniverseInterfaces, Tables) {
  QNUniverseTables* tables = u->GetTables();
  struct Case {
    int32_t id;
    const char* sqlName;
    const char* plainName;
    bool alias;
    // Id of the table that an alias stands for: 5 for MANAGER, which is EMPLOYEE. It is 0 for
    // tables that are no alias.
    int32_t aliased;
    bool derived;
    int32_t weight;
  } cases[] = {
      {.id = 1, .sqlName = "CUSTOMER", .plainName = "CUSTOMER", .alias = false, .aliased = 0, .derived = false, .weight = 5},
      {.id = 6, .sqlName = "MANAGER", .plainName = "MANAGER", .alias = true, .aliased = 5, .derived = false, .weight = 1},
      {.id = 7, .sqlName = "`CUSTOMER_TOTALS", .plainName = "CUSTOMER_TOTALS", .alias = false, .aliased = 0,
       .derived = true, .weight = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QNUniverseTable* t = tables->GetTable(c.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetId(), c.id);
    // The argument matters for the derived table only: with 1 its name carries a leading
    // backquote, with 0 it does not. The other two tables give the same name both ways.
    EXPECT_EQ(t->GetSqlName(1), c.sqlName);
    EXPECT_EQ(t->GetSqlName(0), c.plainName);
    EXPECT_EQ(t->IsAlias(), QNToBool(c.alias));
    EXPECT_EQ(t->GetAliasedTableId(), c.aliased);
    EXPECT_EQ(t->IsDerived(), QNToBool(c.derived));
    EXPECT_EQ(t->GetWeight(), c.weight);
    QNString aliasedName;
    // The call fails for a table that is no alias, so its success doubles as an alias test and the
    // name is compared only after success.
    EXPECT_EQ(t->GetAliasedTableName(aliasedName).IsSuccess(), c.alias);
    if (c.alias) {
      EXPECT_EQ(aliasedName, "EMPLOYEE");
    }
  }
  EXPECT_EQ(tables->GetTable(7)->GetDefinition(),
            "(SELECT ORDERS.CUSTOMER_ID, SUM(ORDERS.AMOUNT) AS TOTAL FROM ORDERS GROUP BY ORDERS.CUSTOMER_ID)");
  // A table that is not derived has an empty definition, not an error.
  EXPECT_EQ(tables->GetTable(1)->GetDefinition(), "");
  EXPECT_EQ(tables->GetTable(99), nullptr);

  // Lists handed out by the tables interface go back through its ReleaseList, as both lists here
  // do once they have been checked.
  QNPtrList<QNUniverseTable>* all = tables->GetTableList(kQNTablesAll);
  EXPECT_EQ(all->Count(), 9);
  EXPECT_EQ(all->At(0)->GetId(), 1);  // file order
  tables->ReleaseList(all);
  QNPtrList<QNUniverseTable>* plain = tables->GetTableList(kQNTablesPlain);
  // 9 tables in all, less MANAGER (6) and CUSTOMER_TOTALS (7), leaves 7.
  EXPECT_EQ(plain->Count(), 7);  // without the alias and the derived table
  tables->ReleaseList(plain);

  EXPECT_TRUE(tables->HasRestrictions(2));
  EXPECT_FALSE(tables->HasRestrictions(1));
  QNPtrList<QNUniverseItem>* r = tables->GetRestrictions(2);
  ASSERT_EQ(r->Count(), 1);
  QNTableTextMap map;
  // The restriction is written on table 2, so mapping that id replaces the ORDERS prefix in its
  // text with Table__2.
  map.Set(2, "Table__2");
  QNString sql;
  EXPECT_TRUE(r->At(0)->GetConditionSql(sql, map, kQNSqlRender).IsSuccess());
  EXPECT_EQ(sql, "Table__2.STATUS <> 'X'");
  tables->ReleaseRestrictions(r);
  // An unknown table gives null and not an empty list, so callers must check before they count.
  EXPECT_EQ(tables->GetRestrictions(99), nullptr);
  EXPECT_TRUE(tables->GetTableTextMap().IsEmpty());
}

// Looks up each join by id and by position and compares its two sides. The cases include outer
// joins, a shortcut and a self-join.
TEST_F(UniverseInterfaces, Joins) {
  QNUniverseJoins* joins = u->GetJoins();
  struct Case {
    int32_t id;
    int32_t index;
    int32_t first, second;
    const char* firstName;
    const char* secondName;
    // 0 for no outer side; joins 7 and 5 show the values 1 and 2.
    int32_t outer;
    bool shortcut;
    const char* sql;
  } cases[] = {
      {.id = 1, .index = 0, .first = 1, .second = 2, .firstName = "CUSTOMER", .secondName = "ORDERS", .outer = 0,
       .shortcut = false, .sql = "CUSTOMER.ID = ORDERS.CUSTOMER_ID"},
      {.id = 5, .index = 4, .first = 5, .second = 6, .firstName = "EMPLOYEE", .secondName = "MANAGER", .outer = 2,
       .shortcut = false, .sql = "EMPLOYEE.MANAGER_ID = MANAGER.ID"},
      {.id = 7, .index = 6, .first = 1, .second = 7, .firstName = "CUSTOMER", .secondName = "CUSTOMER_TOTALS",
       .outer = 1, .shortcut = false, .sql = "CUSTOMER.ID = CUSTOMER_TOTALS.CUSTOMER_ID"},
      {.id = 9, .index = 8, .first = 1, .second = 9, .firstName = "CUSTOMER", .secondName = "REGION", .outer = 0,
       .shortcut = true, .sql = "CUSTOMER.REGION_ID = REGION.ID"},
      {.id = 10, .index = 9, .first = 1, .second = 1, .firstName = "CUSTOMER", .secondName = "CUSTOMER",
       .outer = 0, .shortcut = false, .sql = "CUSTOMER.PARENT_ID = CUSTOMER.ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QNUniverseJoin* j = joins->GetJoinById(c.id);
    ASSERT_NE(j, nullptr);
    // Both lookups must yield the same object, not two equal ones. Positions start at 0, so in
    // this fixture join 5 sits at index 4.
    EXPECT_EQ(joins->GetJoin(c.index), j);
    EXPECT_EQ(joins->GetJoinIndex(c.id), c.index);
    EXPECT_EQ(j->GetId(), c.id);
    EXPECT_EQ(j->GetTable(0), c.first);
    EXPECT_EQ(j->GetTable(1), c.second);
    // A join has sides 0 and 1. Asking for another side gives table id 0, which stands for no
    // table.
    EXPECT_EQ(j->GetTable(2), 0);
    EXPECT_EQ(j->GetTableName(0), c.firstName);
    EXPECT_EQ(j->GetTableName(1), c.secondName);
    EXPECT_EQ(j->GetOuterSide(), c.outer);
    EXPECT_EQ(j->IsShortcut(), QNToBool(c.shortcut));
    QNString sql;
    // With an empty map the tables appear under their own SQL names.
    EXPECT_TRUE(j->GetSql(sql, QNTableTextMap(), kQNSqlRender).IsSuccess());
    EXPECT_EQ(sql, c.sql);
  }
  EXPECT_EQ(joins->GetJoin(-1), nullptr);
  // The last join, id 10, has index 9, so 10 is the first position past the end.
  EXPECT_EQ(joins->GetJoin(10), nullptr);
  EXPECT_EQ(joins->GetJoinById(42), nullptr);
  // Not found is -1 here because 0 is a valid index, while the lookups that return ids use 0.
  EXPECT_EQ(joins->GetJoinIndex(42), -1);
}

TEST_F(UniverseInterfaces, JoinSqlRendersThroughTheTableTextMap) {
  // The generator's aliases: a derived table's "Table__n" and a correlated
  // table's "SubAlias__n"; unmapped tables keep their SQL name.
  struct Case {
    const char* what;
    int32_t join;
    // Pairs of table id and replacement text; a table without a pair keeps its name, as CUSTOMER
    // does in the first case.
    std::vector<std::pair<int32_t, const char*>> map;
    // Rendering applies the map. The structural form ignores it and keeps @T(...) references:
    // table 1 is mapped to X, yet the result still says @T(CUSTOMER).
    int32_t flags;
    const char* sql;
  } cases[] = {
      {.what = "derived alias", .join = 7, .map = {{7, "Table__7"}}, .flags = kQNSqlRender,
       .sql = "CUSTOMER.ID = Table__7.CUSTOMER_ID"},
      {.what = "both mapped", .join = 1, .map = {{1, "SubAlias__1"}, {2, "O"}}, .flags = kQNSqlRender,
       .sql = "SubAlias__1.ID = O.CUSTOMER_ID"},
      {.what = "self-join mapped once", .join = 10, .map = {{1, "C2"}}, .flags = kQNSqlRender,
       .sql = "C2.PARENT_ID = C2.ID"},
      {.what = "structural", .join = 1, .map = {{1, "X"}}, .flags = kQNSqlStructural,
       .sql = "@T(CUSTOMER).ID = @T(ORDERS).CUSTOMER_ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QNTableTextMap map;
    for (auto& [id, text] : c.map) map.Set(id, text);
    QNString sql;
    // The self-join needs a single map entry, because both of its sides are table 1: C2 replaces
    // CUSTOMER on the left and on the right.
    ASSERT_TRUE(u->GetJoins()->GetJoinById(c.join)->GetSql(sql, map, c.flags).IsSuccess());
    EXPECT_EQ(sql, c.sql);
  }
}

// Checks the join lists of both contexts, the tables those joins reach, and the ranges that a
// context list can be asked for.
TEST_F(UniverseInterfaces, Contexts) {
  QNUniverseContexts* contexts = u->GetContexts();
  EXPECT_EQ(contexts->GetContextCount(), 2);
  struct Case {
    int32_t id;
    const char* name;
    // In the order the context keeps them, which is not sorted: 6 comes before 5 in both contexts,
    // and the position check below relies on that.
    std::vector<int32_t> joins;
    // Tables touched by the context's joins. Orders covers CUSTOMER_TOTALS (7) because join 7
    // links it to CUSTOMER, and Returns, which lacks join 7, does not.
    std::vector<int32_t> covered;
    std::vector<int32_t> notCovered;
  } cases[] = {
      {.id = 1, .name = "Orders", .joins = {1, 3, 6, 5, 7, 8}, .covered = {1, 2, 4, 5, 6, 7, 9}, .notCovered = {3, 8}},
      {.id = 2, .name = "Returns", .joins = {2, 4, 6, 5}, .covered = {1, 3, 4, 5, 6}, .notCovered = {2, 7, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNUniverseContext* k = contexts->GetContext(c.id);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->GetId(), c.id);
    EXPECT_EQ(k->GetName(1), c.name);
    ASSERT_EQ(k->GetJoinCount(), static_cast<int32_t>(c.joins.size()));
    for (size_t i = 0; i < c.joins.size(); ++i) {
      EXPECT_EQ(k->GetJoinId(static_cast<int32_t>(i)), c.joins[i]);
      EXPECT_TRUE(k->HasJoin(c.joins[i]));
    }
    // A position past the end gives join id 0, so a caller can tell it from a real join.
    EXPECT_EQ(k->GetJoinId(99), 0);
    // Join 9 is the shortcut between CUSTOMER and REGION, and neither context lists it.
    EXPECT_FALSE(k->HasJoin(9));
    for (int32_t t : c.covered) EXPECT_TRUE(k->CoversTable(t)) << t;
    for (int32_t t : c.notCovered) EXPECT_FALSE(k->CoversTable(t)) << t;
  }
  EXPECT_EQ(contexts->GetContext(1)->GetDescription(), "Sales through orders");
  EXPECT_EQ(contexts->GetContext(3), nullptr);

  QNPtrList<QNUniverseContext>* list = contexts->GetContextList(0, 2);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->At(0)->GetId(), 1);
  EXPECT_EQ(list->At(1)->GetId(), 2);
  contexts->ReleaseList(list);
  // The first argument is the position to start from: from 1, only the second context is left,
  // although 2 is passed as before.
  list = contexts->GetContextList(1, 2);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->At(0)->GetId(), 2);
  contexts->ReleaseList(list);
}

// Checks that each typed getter answers for its own kind of item, and that names can be turned
// into ids.
TEST_F(UniverseInterfaces, DictionaryLookups) {
  struct Case {
    int32_t id;
    int32_t type;
    // Exactly one of these is true per case. GetObject, GetCondition and GetClass return null for
    // an id of another kind, whereas GetItem finds all three.
    bool object, condition, cls;
  } cases[] = {
      {.id = 10, .type = kQNItemClass, .object = false, .condition = false, .cls = true},
      {.id = 100, .type = kQNItemObject, .object = true, .condition = false, .cls = false},
      {.id = 600, .type = kQNItemCondition, .object = false, .condition = true, .cls = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(dict->GetItem(c.id), nullptr);
    EXPECT_EQ(dict->GetItem(c.id)->GetType(), c.type);
    EXPECT_EQ(dict->GetObject(c.id) != nullptr, c.object);
    EXPECT_EQ(dict->GetCondition(c.id) != nullptr, c.condition);
    EXPECT_EQ(dict->GetClass(c.id) != nullptr, c.cls);
  }
  EXPECT_EQ(dict->GetItem(12345), nullptr);
  EXPECT_EQ(dict->GetClassCount(), 6);
  EXPECT_EQ(dict->GetConditionCount(), 3);

  // Name lookup ignores case: "customer" finds the class Customer, and "CUSTOMER NAME" below finds
  // the object Customer name. A failed lookup gives 0.
  EXPECT_EQ(dict->FindClassId("customer"), 10);
  EXPECT_EQ(dict->FindClassId("nobody"), 0);
  EXPECT_EQ(dict->FindObjectId("Customer", "CUSTOMER NAME"), 100);
  // The object exists, but in class Customer. The class name is part of the key, so the search
  // does not go on to other classes.
  EXPECT_EQ(dict->FindObjectId("Product", "Customer name"), 0);  // wrong class
  EXPECT_EQ(dict->FindConditionId("Measures", "Large orders"), 600);
  EXPECT_EQ(dict->FindConditionId("Measures", "Revenue"), 0);  // an object, not a condition
}

// Checks how the class, the recursion flag, the filter and the shown or hidden choice narrow a
// list, and in which order ids come back.
TEST_F(UniverseInterfaces, DictionaryLists) {
  QNUniverseObjectFilter* measures = u->GetObjectFilter();
  // Must come before the case table, because the lists in it are fetched while the table is being
  // initialised and would otherwise see a filter that accepts everything.
  measures->SetIndex(kQNMeasure);
  struct Case {
    const char* what;
    // Class 0 stands for the root. Without recursion it gives the top classes, so 11 is left out;
    // with recursion, 11 follows its parent 10 directly, ahead of 20.
    QNIntList* list;
    std::vector<int32_t> ids;
  } cases[] = {
      {.what = "top classes, all", .list = dict->GetChildClasses(0, 0, kQNListAll), .ids = {10, 20, 30, 40, 50}},
      {.what = "top classes, shown", .list = dict->GetChildClasses(0, 0, kQNListShown), .ids = {10, 20, 30, 50}},
      {.what = "classes, recursive", .list = dict->GetChildClasses(0, 1, kQNListAll),
       .ids = {10, 11, 20, 30, 40, 50}},
      {.what = "sub-classes", .list = dict->GetChildClasses(10, 0, kQNListAll), .ids = {11}},
      {.what = "class objects", .list = dict->GetClassObjects(10, 0, nullptr, kQNListAll), .ids = {100, 101, 102}},
      {.what = "class objects, recursive", .list = dict->GetClassObjects(10, 1, nullptr, kQNListAll),
       .ids = {100, 101, 102, 110, 111}},
      {.what = "shown objects only", .list = dict->GetClassObjects(20, 0, nullptr, kQNListShown), .ids = {200}},
      {.what = "hidden objects only", .list = dict->GetClassObjects(20, 0, nullptr, kQNListHidden), .ids = {201}},
      {.what = "measures filter", .list = dict->GetClassObjects(30, 0, measures, kQNListAll), .ids = {300, 301, 302}},
      {.what = "measures filter elsewhere", .list = dict->GetClassObjects(10, 0, measures, kQNListAll), .ids = {}},
      {.what = "conditions", .list = dict->GetClassConditions(30, 0, kQNListAll), .ids = {600, 601}},
      {.what = "conditions, all classes", .list = dict->GetClassConditions(0, 1, kQNListShown), .ids = {600, 601}},
      {.what = "unknown class", .list = dict->GetClassObjects(999, 0, nullptr, kQNListAll), .ids = {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An unknown class or a filter that accepts nothing gives an empty list, not null, so callers
    // can count without a check.
    ASSERT_NE(c.list, nullptr);
    EXPECT_EQ(c.list->values(), c.ids);
    // Each list goes back to the dictionary that handed it out, the empty ones included.
    dict->ReleaseList(c.list);
  }
  // Index -1 (a new filter) accepts every object.
  QNUniverseObjectFilter* all = u->GetObjectFilter();
  EXPECT_EQ(all->GetIndex(), -1);
  QNIntList* l = dict->GetClassObjects(30, 0, all, kQNListAll);
  // Class 30 holds objects 300, 301 and 302, the same three that the measures filter accepted, so
  // here both filters agree.
  EXPECT_EQ(l->Count(), 3);
  dict->ReleaseList(l);
  // Filters go back to the universe they came from, after the last list that used them was made.
  u->ReleaseObjectFilter(all);
  u->ReleaseObjectFilter(measures);
}

// Asks the same questions of objects, a condition and a class. All item kinds share one interface,
// so a getter must give a harmless default where its question does not apply.
TEST_F(UniverseInterfaces, ItemProperties) {
  struct Case {
    int32_t id;
    const char* name;
    const char* qualifiedName;
    int32_t classId;
    // The access number is the level a user needs: 111 has 3, and the access test further down
    // shows it withheld from a user at level 0.
    int32_t dataType, qualification, typeCode, access;
    // The flags vary independently: 201 is hidden yet can still be a result, and 200 can be a
    // result but not sorted. Condition 600 can be used as a condition and nothing else.
    bool aggregate, aliasExcluded, restricted, correlatable, shown, lov, result, condition, sort;
    // Links a detail to its dimension: Customer city (101) belongs to Customer name (100). Items
    // without such a link have 0.
    int32_t dimension;
  } cases[] = {
      {100, "Customer name", "Customer\\Customer name", 10, kQNDataCharacter, kQNDimension, 0, 0, false, false, false,
       true, true, true, true, true, true, 0},
      {101, "Customer city", "Customer\\Customer city", 10, kQNDataCharacter, kQNDetail, 0, 0, false, false, true,
       true, true, true, true, true, true, 100},
      {102, "Customer total", "Customer\\Customer total", 10, kQNDataNumber, kQNDimension, 0, 0, false, false, false,
       false, true, true, true, true, true, 0},
      {111, "Rep manager", "Sales rep\\Rep manager", 11, kQNDataCharacter, kQNDimension, 0, 3, false, false, false,
       true, true, true, true, true, true, 0},
      {200, "Product name", "Product\\Product name", 20, kQNDataCharacter, kQNDimension, 0, 0, false, false, false,
       true, true, true, true, true, false, 0},
      {201, "Product code", "Product\\Product code", 20, kQNDataCharacter, kQNDimension, 0, 0, false, true, false,
       true, false, true, true, true, true, 0},
      {300, "Revenue", "Measures\\Revenue", 30, kQNDataNumber, kQNMeasure, 4, 0, true, false, false, true, true,
       false, true, true, true, 0},
      {302, "Order count", "Measures\\Order count", 30, kQNDataNumber, kQNMeasure, 0, 0, true, false, false, true,
       true, false, true, true, true, 0},
      {400, "Load id", "Internal\\Load id", 40, kQNDataLongText, kQNDimension, 0, 0, false, false, false, true, true,
       true, true, true, true, 0},
      {600, "Large orders", "Measures\\Large orders", 30, kQNDataCharacter, kQNDimension, 0, 0, false, false, false,
       false, true, false, false, true, false, 0},
      {10, "Customer", "Customer", 0, kQNDataCharacter, kQNDimension, 0, 0, false, false, false, false, true, false,
       false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QNUniverseItem* item = dict->GetItem(c.id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetId(), c.id);
    EXPECT_EQ(item->GetName(1), c.name);
    // Form 2 puts the class name and a backslash before the item's own name. A class has no such
    // prefix, so for item 10 both forms read Customer.
    EXPECT_EQ(item->GetName(2), c.qualifiedName);
    // The direct class, so 111 gives 11 and not the top class 10. The top class itself gives 0.
    EXPECT_EQ(item->GetClassId(), c.classId);
    EXPECT_EQ(item->GetDataType(), c.dataType);
    EXPECT_EQ(item->GetQualification(), c.qualification);
    EXPECT_EQ(item->GetTypeCode(), c.typeCode);
    EXPECT_EQ(item->GetAccessLevel(), c.access);
    EXPECT_EQ(item->IsAggregate(), QNToBool(c.aggregate));
    EXPECT_EQ(item->IsColumnAliasExcluded(), QNToBool(c.aliasExcluded));
    // True for Customer city alone among these cases; its where text, CUSTOMER.CITY IS NOT NULL,
    // is checked in ItemSqlAndTables.
    EXPECT_EQ(item->IsRestrictedWithCondition(), QNToBool(c.restricted));
    EXPECT_EQ(item->IsCorrelatable(), QNToBool(c.correlatable));
    EXPECT_EQ(item->IsShown(), QNToBool(c.shown));
    EXPECT_EQ(item->HasListOfValues(), QNToBool(c.lov));
    // The same facts can be read by property number, and both ways must agree.
    EXPECT_EQ(item->HasProperty(kQNPropertyListOfValues), QNToBool(c.lov));
    EXPECT_EQ(item->HasProperty(kQNPropertyAggregate), QNToBool(c.aggregate));
    EXPECT_EQ(item->CanBeResult(), QNToBool(c.result));
    EXPECT_EQ(item->CanBeCondition(), QNToBool(c.condition));
    EXPECT_EQ(item->CanBeSorted(), QNToBool(c.sort));
    EXPECT_EQ(item->GetDimensionId(), c.dimension);
  }
  EXPECT_EQ(dict->GetItem(10)->GetDescription(), "Who buys");
  EXPECT_EQ(dict->GetItem(600)->GetDescription(), "Over 1000");
}

// Order date object 501 offers further objects derived from it, reached by index. Here index 0 is
// Year (502) and index 1 is Quarter (503).
TEST_F(UniverseInterfaces, DerivedDateObjects) {
  QNUniverseItem* date = dict->GetObject(501);
  EXPECT_EQ(date->GetDateFormat(), "yyyy-mm-dd");
  EXPECT_TRUE(date->HasProperty(kQNPropertyDate));
  struct Case {
    int32_t index;
    bool present;
    const char* name;
    int32_t id;
  } cases[] = {{0, true, "Year", 502}, {1, true, "Quarter", 503}, {2, false, "", 0}, {3, false, "", 0},
               {4, false, "", 0},     {-1, false, "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // An index that is absent or out of range, including -1, gives false, an empty name and id 0,
    // so a caller may probe indexes without knowing how many there are.
    EXPECT_EQ(date->HasDerivedObject(c.index), QNToBool(c.present));
    EXPECT_EQ(date->GetDerivedObjectName(c.index), c.name);
    EXPECT_EQ(date->GetDerivedObjectId(c.index), c.id);
  }
}

// Checks which of the three SQL getters succeeds for each kind of item, the text it gives, and the
// tables the item needs.
TEST_F(UniverseInterfaces, ItemSqlAndTables) {
  QNTableTextMap map;
  // Only derived table 7 is mapped, so 102 reads from Table__7 while the other items keep their
  // table names.
  map.Set(7, "Table__7");
  struct Case {
    int32_t id;
    bool select;  // expected success of each getter
    bool where;
    bool condition;
    const char* text;  // of the getter that succeeds with text (select, else condition)
    // Needed tables may go beyond those in the text: 302 mentions ORDERS (2) only but also lists
    // CUSTOMER (1), and 602 is just 1 = 1 yet needs table 4. The order counts, since the first
    // entry is the first table.
    std::vector<int32_t> tables;
  } cases[] = {
      {.id = 100, .select = true, .where = true, .condition = false, .text = "CUSTOMER.NAME", .tables = {1}},
      {.id = 102, .select = true, .where = true, .condition = false, .text = "Table__7.TOTAL", .tables = {7}},
      {.id = 111, .select = true, .where = true, .condition = false, .text = "MANAGER.NAME", .tables = {6}},
      {.id = 302, .select = true, .where = true, .condition = false, .text = "COUNT(ORDERS.ID)", .tables = {2, 1}},
      {.id = 600, .select = false, .where = false, .condition = true, .text = "ORDERS.AMOUNT > 1000", .tables = {2}},
      {.id = 602, .select = false, .where = false, .condition = true, .text = "1 = 1", .tables = {4}},
      {.id = 10, .select = false, .where = false, .condition = false, .text = "", .tables = {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QNUniverseItem* item = dict->GetItem(c.id);
    QNString s, w, k;
    EXPECT_EQ(item->GetSelectSql(s, map, kQNSqlRender).IsSuccess(), c.select);
    // Succeeds for each object here even when it has no restriction. Failure means that the item
    // is not an object, not that the text is empty.
    EXPECT_EQ(item->GetWhereSql(w, map, kQNSqlRender).IsSuccess(), c.where);
    EXPECT_EQ(item->GetConditionSql(k, map, kQNSqlRender).IsSuccess(), c.condition);
    EXPECT_EQ(c.select ? s : k, c.text);
    EXPECT_EQ(Tables(c.id), c.tables);
    // Relies on the Tables call just above, which has prepared this item's tables. An item without
    // tables, such as class 10, gives 0.
    EXPECT_EQ(item->GetFirstTable(), c.tables.empty() ? 0 : c.tables[0]);
  }
  QNString where;
  ASSERT_TRUE(dict->GetObject(101)->GetWhereSql(where, map, kQNSqlRender).IsSuccess());
  EXPECT_EQ(where, "CUSTOMER.CITY IS NOT NULL");
  // Reuses the variable that still holds the text of 101, so the empty result proves that the
  // getter overwrites its output.
  ASSERT_TRUE(dict->GetObject(100)->GetWhereSql(where, map, kQNSqlRender).IsSuccess());
  EXPECT_EQ(where, "");
  // Object 100 has one table, so position 5 is past the end and gives 0.
  EXPECT_EQ(dict->GetObject(100)->GetTable(5), 0);
}

// An object can have several definitions, called versions. The test covers which of them fit a
// request, how selecting one changes SQL and tables, and how Prepare undoes it.
TEST_F(UniverseInterfaces, Versions) {
  QNUniverseItem* revenue = dict->GetObject(300);
  QNUniverseItem* month = dict->GetObject(500);
  ASSERT_TRUE(revenue->HasVersions());
  EXPECT_FALSE(dict->GetObject(100)->HasVersions());
  ASSERT_EQ(revenue->GetVersionCount(), 2);
  EXPECT_EQ(revenue->GetVersion(2), nullptr);
  QNUniverseVersion* revMonth = revenue->GetVersion(0);
  QNUniverseVersion* revDay = revenue->GetVersion(1);
  EXPECT_EQ(revMonth->GetKey(), "month");
  // Versions of different objects can be matched: the month version of revenue pairs with version
  // 0 of object 500 and not with its version 1.
  EXPECT_TRUE(revMonth->Matches(*month->GetVersion(0)));
  EXPECT_FALSE(revMonth->Matches(*month->GetVersion(1)));

  struct Case {
    const char* what;
    QNIntList objects;
    QNIntList conditions;
    // The month version is usable with 300 and 500, but not once the order date (501) joins the
    // request, whether as a result or in a condition.
    bool monthUsable;
  } cases[] = {
      {.what = "revenue by month", .objects = {300, 500}, .conditions = {}, .monthUsable = true},
      {.what = "with the order date", .objects = {300, 501}, .conditions = {}, .monthUsable = false},
      {.what = "order date as condition object", .objects = {300}, .conditions = {501}, .monthUsable = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Usability depends on the request passed in, so it is worked out anew for each case; IsUsable
    // then reports the outcome of the latest call.
    ASSERT_TRUE(revenue->PrepareVersions(c.objects, c.conditions).IsSuccess());
    EXPECT_EQ(revMonth->IsUsable(), QNToBool(c.monthUsable));
    // The day version stays usable in all three requests, so revenue can be answered even where
    // the month version drops out.
    EXPECT_TRUE(revDay->IsUsable());
  }

  // Selecting a version changes the SQL and the tables; null goes back.
  EXPECT_EQ(Select(300), "SUM(ORDERS.AMOUNT)");
  ASSERT_TRUE(revenue->SelectVersion(revMonth).IsSuccess());
  EXPECT_EQ(revenue->GetSelectedVersion(), revMonth);
  EXPECT_EQ(Select(300), "SUM(MONTHLY_SALES.AMOUNT)");
  // The table list follows the selection: MONTHLY_SALES (8) takes the place of ORDERS (2). Joins
  // planned from the earlier list would no longer fit.
  EXPECT_EQ(Tables(300), std::vector<int32_t>{8});
  EXPECT_TRUE(revenue->SelectVersion(month->GetVersion(0)).IsFailure());  // another object's version
  // The refused selection must leave the earlier one in place rather than clear it.
  EXPECT_EQ(revenue->GetSelectedVersion(), revMonth);
  ASSERT_TRUE(revenue->SelectVersion(nullptr).IsSuccess());
  EXPECT_EQ(Select(300), "SUM(ORDERS.AMOUNT)");
  EXPECT_EQ(Tables(300), std::vector<int32_t>{2});

  // Prepare puts every object back to its own definition.
  ASSERT_TRUE(month->SelectVersion(month->GetVersion(0)).IsSuccess());
  // Breaks the link from Customer city to its dimension on purpose; the last check of this test
  // expects Prepare to bring back 100.
  dict->GetObject(101)->SetDimensionId(0);
  ASSERT_TRUE(u->Prepare().IsSuccess());
  EXPECT_EQ(month->GetSelectedVersion(), nullptr);
  EXPECT_EQ(Select(500), "ORDERS.MONTH");
  EXPECT_EQ(dict->GetObject(101)->GetDimensionId(), 100);
}

// Checks the operator table, the lookup of keys by section and subsection, and the set operation
// texts and switches.
TEST_F(UniverseInterfaces, Parameters) {
  QNParameters* p = u->GetParameters();
  ASSERT_NE(p, nullptr);
  struct OperatorCase {
    const char* name;
    const char* sql;  // null: not offered
  } operators[] = {{"EQUAL", "="},      {"DIFF", "<>"},        {"STRICT_SUP", ">"},       {"SUP", ">="},
                   {"STRICT_INF", "<"}, {"INF", "<="},         {"BETWEEN", "BETWEEN"},    {"NOT_BETWEEN", "NOT BETWEEN"}, {"IN_LIST", "IN"},
                   {"NOT_IN_LIST", "NOT IN"}, {"NULL", "IS NULL"}, {"NOT_NULL", "IS NOT NULL"}, {"MATCH", "LIKE"},
                   {"NOT_MATCH", nullptr}, {"UNION", nullptr},  {"", nullptr}};
  for (const OperatorCase& c : operators) {
    SCOPED_TRACE(c.name);
    const QNOperatorEntry* e = p->GetOperator(c.name);
    // An operator that is not offered gives null and has no entry to inspect. UNION is such a
    // name: its text comes from GetUnionText, not from the operators.
    if (!c.sql) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, c.name);
    EXPECT_EQ(e->sql, c.sql);
  }
  struct KeyCase {
    const char* section;
    const char* subsection;
    const char* key;
    // Whether the key can be read as text and whether it can be read as a number are separate
    // answers. OUTERJOINS_GENERATION holds DB2, so it can be read as text but not as a number.
    bool isString;
    const char* text;
    bool isInt;
    int32_t number;
  } keys[] = {
      {"RDBMS", "GENERAL", "OUTERJOINS_GENERATION", true, "DB2", false, 0},
      {"RDBMS", "GENERAL", "GLOBAL_SHORTCUTS", true, "1", true, 1},
      {"RDBMS", "GENERAL", "EXTERN_SORT_EXCLUDE_DISTINCT", true, "1", true, 1},  // text holding a number
      {"RDBMS", "GENERAL", "COMBINE_WITHOUT_PARENTHESIS", true, "0", true, 0},
      {"RDBMS", "GENERAL", "COMBINED_WITH_SYNCHRO", true, "1", true, 1},
      {"CUSTOM", "LIMITS", "PAGE", true, "40", true, 40},
      {"RDBMS", "GENERAL", "MISSING", false, "", false, 0},
      {"RDBMS", "OTHER", "UNION", false, "", false, 0},
      {"rdbms", "GENERAL", "UNION", false, "", false, 0},  // sections are exact
  };
  for (const KeyCase& c : keys) {
    SCOPED_TRACE(c.key);
    // Preset markers that show whether a failing getter touches its output. It must not, so a
    // caller can put a default in the variable and ignore the failure.
    QNString text = "unchanged";
    int32_t number = -7;
    EXPECT_EQ(p->GetString(c.section, c.subsection, c.key, text).IsSuccess(), c.isString);
    EXPECT_EQ(p->GetInt(c.section, c.subsection, c.key, number).IsSuccess(), c.isInt);
    EXPECT_EQ(text, c.isString ? c.text : "unchanged");
    // For DB2 the text becomes "DB2" while the number stays at -7.
    EXPECT_EQ(number, c.isInt ? c.number : -7);
  }
  EXPECT_EQ(p->GetUnionText(), "UNION");
  EXPECT_EQ(p->GetIntersectText(), "INTERSECT");
  EXPECT_EQ(p->GetMinusText(), "EXCEPT");
  EXPECT_FALSE(p->IsGroupByPosition());
  EXPECT_FALSE(p->IsWithoutContexts());
  EXPECT_TRUE(p->IsColumnAliasing());
  EXPECT_TRUE(p->IsDistinctAvailable());
}

// Checks the connection details, the limits with their flags, and the texts that can be fetched by
// key.
TEST_F(UniverseInterfaces, ConnectionLimitsAndTexts) {
  QNParameters* p = u->GetParameters();
  EXPECT_EQ(p->GetSourceName(), "sales");
  EXPECT_EQ(p->GetConnectionName(), "sales-db");
  EXPECT_EQ(p->GetRdbmsName(), "SQLite");
  EXPECT_EQ(p->GetNetworkLayer(), "SQLite");
  EXPECT_EQ(p->GetExtraText(), "x");
  EXPECT_EQ(p->GetUserName(), "qn");
  EXPECT_EQ(p->GetConnectionId(), 7);
  EXPECT_EQ(p->GetConnectionValueA(), 11);
  EXPECT_EQ(p->GetConnectionValueB(), 12);
  EXPECT_TRUE(p->IsRowLimitSet());
  EXPECT_EQ(p->GetRowLimit(), 5000);
  EXPECT_TRUE(p->IsTimeLimitSet());
  EXPECT_EQ(p->GetTimeLimit(), 60);
  // A limit that is not set reads as 0, so ask the flag first; 0 by itself does not say that a
  // limit exists.
  EXPECT_FALSE(p->IsLongTextLimitSet());
  EXPECT_EQ(p->GetLongTextLimit(), 0);

  struct TextCase {
    int32_t key;
    bool known;
    const char* text;
  } texts[] = {{kQNTextSourceName, true, "sales"},    {kQNTextRdbmsName, true, "SQLite"},
               {kQNTextNetworkLayer, true, "SQLite"}, {kQNTextConnectionName, true, "sales-db"},
               {kQNTextDescription, true, "Orders and returns"}, {kQNTextDisplayName, true, "Sales analysis"},
               {42, false, ""}};
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.key);
    QNString out;
    EXPECT_EQ(p->GetText(c.key, out).IsSuccess(), c.known);
    EXPECT_EQ(out, c.text);
    // The universe's own getter returns the text directly and has no status, so an unknown key
    // such as 42 shows only as an empty string.
    EXPECT_EQ(u->GetText(c.key), c.text);
  }
  EXPECT_EQ(p->GetName(), "sales");
  // The name starts as the universe name and can be replaced after loading.
  p->SetName("opened-as");
  EXPECT_EQ(p->GetName(), "opened-as");
}

// The two switches take an argument and answer for different values of it: splitting is allowed
// for 0, the operand switch is on for 1, and other values, negative ones included, turn both off.
TEST_F(UniverseInterfaces, Options) {
  QNUniverseOptions* o = u->GetOptions();
  EXPECT_EQ(o->GetUniverseName(), "sales");
  EXPECT_EQ(o->GetDisplayName(), "Sales analysis");
  struct Case {
    int32_t arg;
    bool split;
    bool operandSwitch;
  } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}, {-1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(o->IsSplitAllowed(c.arg), QNToBool(c.split));
    EXPECT_EQ(o->GetOperandListSwitch(c.arg), QNToBool(c.operandSwitch));
  }
  // Differs from a universe loaded without parameters, where the last test expects false.
  EXPECT_TRUE(o->IsCartesianForbidden());
  EXPECT_FALSE(o->AreCombinedRequestsAllowed());
}

// Hierarchies are kept per mode, and both positions and ids are looked up within one mode.
TEST_F(UniverseInterfaces, Hierarchies) {
  QNUniverseHierarchyProvider* h = u->GetHierarchyProvider();
  EXPECT_EQ(h->GetMode(), 1);
  EXPECT_EQ(h->GetHierarchyCount(1), 2);
  EXPECT_EQ(h->GetHierarchyCount(0), 1);
  // An unknown mode has no hierarchies; asking for it is not an error.
  EXPECT_EQ(h->GetHierarchyCount(5), 0);
  // The second argument is a position, not an id: position 0 in mode 1 holds the hierarchy with id
  // 1.
  QNUniverseHierarchy* time = h->GetHierarchy(1, 0);
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->GetId(), 1);
  EXPECT_EQ(time->GetName(), "Time");
  EXPECT_EQ(time->GetMode(), 1);
  struct Case {
    int32_t level;
    // Levels run from coarse to fine: Year (502), Quarter (503), then object 500. Levels outside 0
    // to 2 give object 0.
    int32_t object;
  } levels[] = {{0, 502}, {1, 503}, {2, 500}, {3, 0}, {-1, 0}};
  for (const Case& c : levels) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(time->GetLevelObject(c.level), c.object);
    // The reverse lookup is tried for real levels only, since object 0 stands for no object.
    if (c.object) {
      EXPECT_EQ(time->GetObjectLevel(c.object), c.level);
    }
  }
  EXPECT_EQ(time->GetLevelCount(), 3);
  // An object outside the hierarchy gives -1, because 0 is the top level.
  EXPECT_EQ(time->GetObjectLevel(100), -1);
  // Mode 1 has 2 hierarchies at positions 0 and 1, so position 2 is the first past the end.
  EXPECT_EQ(h->GetHierarchy(1, 2), nullptr);
  EXPECT_EQ(h->GetHierarchyById(0, 1)->GetName(), "Default customer");  // same id, other mode
  EXPECT_EQ(h->GetHierarchyById(1, 1)->GetName(), "Time");
  EXPECT_EQ(h->GetHierarchyById(1, 9), nullptr);
  // The search goes from an object to the hierarchy holding it, within the given mode. Revenue
  // (300) is in none of mode 1, so the next check gets null.
  EXPECT_EQ(h->FindHierarchyOfObject(1, 101)->GetName(), "Customer");
  EXPECT_EQ(h->FindHierarchyOfObject(1, 300), nullptr);
}

// Checks pairs in both orders and against themselves. Compatibility does not depend on order: 300
// with 301 fails just as 301 with 300 does.
TEST_F(UniverseInterfaces, Compatibility) {
  struct Case {
    int32_t a, b;
    bool compatible;
    // Set for incompatible pairs: 0 for the two objects 300 and 301, 1 for object 300 with
    // condition 601. For compatible pairs the preset -1 must remain.
    int32_t reason;
  } cases[] = {{300, 301, false, 0}, {301, 300, false, 0}, {300, 601, false, 1},
               {300, 100, true, -1}, {100, 100, true, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.b));
    int32_t reason = -1;
    EXPECT_EQ(u->AreObjectsCompatible(*dict->GetItem(c.a), *dict->GetItem(c.b), reason), QNToBool(c.compatible));
    EXPECT_EQ(reason, c.reason);
    // The lookup by id gives the same verdict as the one by item, as 1 or 0 and without a reason.
    EXPECT_EQ(u->AreCompatible(c.a, c.b), c.compatible ? 1 : 0);
  }
}

// Covers the user's access level first, then the small values that the universe just stores and
// hands back.
TEST_F(UniverseInterfaces, AccessStateAndReferences) {
  EXPECT_EQ(u->GetUserAccessLevel(), 0);
  EXPECT_TRUE(u->IsItemAvailable(100));
  EXPECT_FALSE(u->IsItemAvailable(111));  // access level 3
  // An unknown id is unavailable at any level tried here, the highest included, so the check
  // covers existence as well as access.
  EXPECT_FALSE(u->IsItemAvailable(99999));
  u->SetUserAccessLevel(3);
  EXPECT_TRUE(u->IsItemAvailable(111));
  // Levels are unsigned 16-bit: all ones is the highest, and bits above the
  // sixteenth do not count.
  struct LevelCase {
    // Only the low 16 bits count: -1 becomes 0xFFFF, 0x10000 becomes 0 and 0x10003 becomes 3.
    // 0x8000 would be negative in a signed 16-bit comparison, yet it must pass as a high level.
    int32_t userLevel;
    bool levelZeroAvailable;
    bool levelThreeAvailable;
  } levels[] = {{-1, true, true},          {0x8000, true, true}, {0xFFFF, true, true},
                {0x10000, true, false},    {0x10003, true, true}, {2, true, false}};
  for (const LevelCase& c : levels) {
    SCOPED_TRACE(c.userLevel);
    u->SetUserAccessLevel(c.userLevel);
    EXPECT_EQ(u->IsItemAvailable(100), QNToBool(c.levelZeroAvailable));
    // Object 111 needs level 3, so the user level 2 is the nearest one that is refused.
    EXPECT_EQ(u->IsItemAvailable(111), QNToBool(c.levelThreeAvailable));
    EXPECT_FALSE(u->IsItemAvailable(99999));
  }

  EXPECT_EQ(u->GetStateValue(), 0);
  u->SetStateValue(5, 0);
  EXPECT_EQ(u->GetStateValue(), 5);
  u->SetContainerRef("elsewhere.json", 1);
  EXPECT_EQ(u->GetContainerRef(), "elsewhere.json");
  EXPECT_EQ(u->GetSender(), nullptr);
  // Any universe will do as the sender, so the test uses u itself and expects the same pointer
  // back.
  u->SetSender(u.get());
  EXPECT_EQ(u->GetSender(), u.get());
  EXPECT_EQ(u->GetCheckConnection(), nullptr);
}

// The first word must be SELECT or WITH, after blanks, a comment or an opening parenthesis.
// SELECTED fails because the whole word counts.
TEST_F(UniverseInterfaces, AcceptsOnlyOneSelectStatement) {
  struct Case {
    const char* sql;
    bool accepted;
  } cases[] = {
      {"SELECT a FROM t", true},
      {"  \r\n select a from t;", true},
      {"(SELECT a FROM t) UNION (SELECT b FROM u)", true},
      {"WITH x AS (SELECT 1) SELECT * FROM x", true},
      {"-- note\nSELECT 1", true},
      {"SELECT ';' FROM t", true},
      {"SELECT 1; DROP TABLE t", false},
      {"DELETE FROM t", false},
      {"SELECTED", false},
      {"SELECT 'unterminated", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // A semicolon may end the statement or stand inside quotes, but nothing may follow it as a
    // second statement. A quote left open is refused too.
    EXPECT_EQ(u->AcceptsStatement(c.sql), QNToBool(c.accepted));
  }
}

// Loads a universe whose text has no parameters section, to show which interfaces still answer.
TEST_F(UniverseInterfaces, UniverseWithoutParameters) {
  std::unique_ptr<QNFileUniverse> bare;
  QNString error;
  ASSERT_TRUE(QNFileUniverse::FromText(
                  R"({"format": "qn-universe", "version": 1, "name": "b", "tables": [{"id": 1, "name": "T"}],
                      "classes": []})",
                  {}, bare, error)
                  .IsSuccess())
      << error.str();
  // Null is a normal answer here, so callers must check before they use the parameters.
  EXPECT_EQ(bare->GetParameters(), nullptr);
  EXPECT_EQ(bare->GetText(kQNTextDisplayName), "b");  // texts answer without parameters
  // The options object exists all the same and falls back to defaults: splitting is allowed and
  // cartesian products are not forbidden.
  EXPECT_TRUE(bare->GetOptions()->IsSplitAllowed(0));
  EXPECT_FALSE(bare->GetOptions()->IsCartesianForbidden());
}

}  // namespace
