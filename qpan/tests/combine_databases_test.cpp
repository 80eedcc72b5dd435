// Combined queries computed in the local database against the database's
// own set operators, on SQLite and PostgreSQL: a universe without
// set-operator texts keeps the requests apart in the select tree, the data
// access runs each leaf statement into the local database, the formulas
// combine them, and the rows must be those of UNION, EXCEPT and INTERSECT
// run by the database over the same statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "combine_fixture.h"
#include "own_statement.h"
#include "query/query.h"
#include "query/request.h"
#include "rdblink/sqldataaccessimpl.h"
#include "sqlqn/service.h"
#include "stmtforge/sql_generator.h"
#include "testkit/postgres.h"
#include "testkit/temp_dir.h"
#include "universe_json/builder.h"
#include "utilkit/batchmode.h"
#include "vaultlib/vault.h"

using namespace qpan_combine_test;

namespace {

// The ids run in pairs, a name object directly followed by its city object: 201 is the customer
// and 202 its city, 203 the supplier and 204 its city. ExpectDatabaseRows relies on this when it
// shows object and object + 1, so a new id must not split a pair.
enum : int32_t { kCustomer = 201, kCustomerCity, kSupplier, kSupplierCity, kPartner, kPartnerCity };
const char* const kDataAccess = "#DP#1DAC1";
// The final table takes the data access name plus "#0", which keeps it apart from the leaf results
// "#1", "#2" and so on under the same prefix.
const char* const kFinal = "#DP#1DAC1#0";
const char* const kOwn = "OWN";
constexpr uint32_t kRowLimit = 1000;  // far above the rows of the tables

// Three tables of (name, city) with rows in common, duplicates and a null city.
std::vector<std::string> TableCommands() {
  // Each table gives three commands in a fixed order. The DROP comes first so that a database that
  // still holds tables from an earlier run starts again with exactly these rows.
  std::vector<std::string> commands;
  const std::vector<std::pair<const char*, const char*>> tables = {
      {"QN_QPAN_CUSTOMERS", "('Ann','Lyon'),('Bob','Nice'),('Cid','Rome'),('Ann','Lyon'),('Fay',NULL)"},
      {"QN_QPAN_SUPPLIERS", "('Bob','Nice'),('Dan','Oslo'),('Ann','Lyon'),('Fay',NULL)"},
      {"QN_QPAN_PARTNERS", "('Dan','Oslo'),('Eve','Bern'),('Ann','Lyon'),('Bob','Nice')"},
  };
  for (const auto& [table, rows] : tables) {
    commands.push_back(std::string("DROP TABLE IF EXISTS ") + table);
    commands.push_back(std::string("CREATE TABLE ") + table + " (NAME VARCHAR(20), CITY VARCHAR(20))");
    commands.push_back(std::string("INSERT INTO ") + table + " VALUES " + rows);
  }
  return commands;
}

// A failed build is reported with EXPECT because a function that returns a value cannot use
// ASSERT; SetUp then stops the test if the universe is null.
std::unique_ptr<QNFileUniverse> PeopleUniverse() {
  QNUniverseBuilder b("people");
  b.Table(1, "QN_QPAN_CUSTOMERS").Table(2, "QN_QPAN_SUPPLIERS").Table(3, "QN_QPAN_PARTNERS");
  b.Class(100, "People").StandardOperators();
  b.Object({.id = kCustomer, .name = "Customer", .classId = 100, .select = "@T(QN_QPAN_CUSTOMERS).NAME"});
  b.Object({.id = kCustomerCity, .name = "Customer City", .classId = 100, .select = "@T(QN_QPAN_CUSTOMERS).CITY"});
  b.Object({.id = kSupplier, .name = "Supplier", .classId = 100, .select = "@T(QN_QPAN_SUPPLIERS).NAME"});
  b.Object({.id = kSupplierCity, .name = "Supplier City", .classId = 100, .select = "@T(QN_QPAN_SUPPLIERS).CITY"});
  b.Object({.id = kPartner, .name = "Partner", .classId = 100, .select = "@T(QN_QPAN_PARTNERS).NAME"});
  b.Object({.id = kPartnerCity, .name = "Partner City", .classId = 100, .select = "@T(QN_QPAN_PARTNERS).CITY"});
  // Without set-operator texts the generator merges nothing: every request
  // stays a leaf of its own.
  b.Parameter("UNION", "").Parameter("INTERSECT", "").Parameter("MINUS", "");
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  EXPECT_TRUE(b.Build(universe, error).IsSuccess()) << error.str();
  return universe;
}

// Walks the tree depth first, left to right. The order matters: the leaf met as number n is run
// into result "#n", and the combination step numbers the leaves in the same way. A root without
// children counts as one leaf.
void CollectLeaves(_QNGenSelect& node, QNStringList& statements, QNString& text) {
  if (node.GetChildCount() == 0) {
    const QNString sql = node.GetSQL();
    statements.Append(sql);
    text += "\r\n";
    text += sql.view();
    return;
  }
  for (int i = 0; i < node.GetChildCount(); ++i) CollectLeaves(*node.GetChild(i), statements, text);
}

// One case of the comparison. Operator 0 means that SetCombineOperator is not called, which is
// what each first request uses, having nothing before it to combine with.
struct Combination {
  const char* name;
  std::vector<std::pair<int32_t, int32_t>> requests;  // (object shown with its city, combine operator)
};

class CombineDatabaseTest : public ::testing::Test {
 protected:
  // The vault document has to exist before its root storage is handed to the owner.
  void SetUp() override {
    ASSERT_TRUE(QNVaultDocument::CreateNew(document).IsSuccess());
    owner.SetStorage(document->Root().get());
    (void)QNRegisterSqnService();
    QNBatchMode::Set(true);
    universe = PeopleUniverse();
    ASSERT_NE(universe, nullptr);
  }
  // GoogleTest calls this even after a fatal failure in SetUp, so batch mode and the service are
  // not left on for the next test.
  void TearDown() override {
    QNBatchMode::Set(false);
    QNUnregisterSqnService();
  }

  // Reads layer and connect at the moment of the call, so a test sets both before its first use.
  // Results land in the fixture's owner under resultName: "OWN" gives the table "OWN#1".
  std::unique_ptr<QNSQLDataAccessImpl> Access(const char* resultName) {
    auto access = std::make_unique<QNSQLDataAccessImpl>(nullptr, nullptr);
    QNSQLConnection c;
    c.name = "combine test";
    c.networkLayer = layer;
    c.connectString = connect;
    (void)access->SetConnection(c);
    (void)access->SetResultName(resultName, 0);
    (void)access->SetOwner(&owner);
    access->SetMaxRows(kRowLimit);
    return access;
  }

  void CreateTables() {
    auto access = Access("SETUP");
    for (const std::string& command : TableCommands())
      ASSERT_TRUE(access->ExecuteCommand(QNString(command)).IsSuccess()) << command;
  }

  // Set operators promise no row order, so both sides are sorted before they are compared.
  // Duplicates are kept, so a union that failed to drop the second Ann of Lyon would show.
  std::vector<std::string> Sorted(const char* table) {
    QNLDBTable* t = nullptr;
    if (owner.GetTable(QNString(table), t).IsFailure() || !t) return {"<no table>"};
    std::vector<std::string> rows = RowsOf(*t);
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // Runs one case both ways from a single select tree: the leaves go into local tables that
  // formulas combine, then one statement built from the same tree runs in the database. The leaf
  // tables must be filled before the combination looks them up by name.
  void ExpectDatabaseRows(const Combination& c) {
    SCOPED_TRACE(c.name);
    _QNQuery query("combined", universe.get());
    for (const auto& [object, op] : c.requests) {
      QNRequest* request = query.AddRequest();
      if (op != 0) request->SetCombineOperator(op);
      request->GetResultPart()->AddObject(object, 0);
      request->GetResultPart()->AddObject(object + 1, 0);
    }
    _QNSqlGenerator generator(&query);
    ASSERT_EQ(generator.Generate(nullptr, nullptr), 1) << generator.GetLastError();
    _QNGenSelect* root = generator.GetSelectTree();
    ASSERT_NE(root, nullptr);
    // A root without children would mean that one statement already covers all requests, leaving
    // nothing to combine locally.
    ASSERT_GT(root->GetChildCount(), 0);

    QNStringList statements;
    QNString text;
    CollectLeaves(*root, statements, text);
    ASSERT_EQ(statements.Count(), static_cast<int>(c.requests.size()));
    auto leaves = Access(kDataAccess);
    ASSERT_TRUE(leaves->SetSQLAndStatements(text, statements).IsSuccess());
    leaves->SetSplitMode(1);
    ASSERT_TRUE(leaves->Execute(kRowLimit, 0).IsSuccess());

    QNDPColumnList columns;
    // The column list stays empty and no fill callback is given, since only the rows matter here.
    QNQpanFormulaNames names(owner);
    QNQpanCombineInput input{owner, columns, QNString(kDataAccess), nullptr, names};
    ASSERT_TRUE(QNQpanCombineResults(*root, input, QNString(kFinal), QNString()).IsSuccess());

    const std::string own = OwnStatement().Of(*root);
    auto database = Access(kOwn);
    ASSERT_TRUE(database->SetSQL(QNString(own)).IsSuccess());
    ASSERT_TRUE(database->Execute(kRowLimit, 0).IsSuccess()) << own;
    const std::vector<std::string> expected = Sorted("OWN#1");
    // Two empty results would compare equal and prove nothing.
    EXPECT_FALSE(expected.empty()) << own;  // each case keeps some rows
    EXPECT_EQ(Sorted(kFinal), expected) << own;
    // All cases share one owner and the same table names, so the results go before the next case.
    for (const QNString& name : QNStringList{QNString("OWN#1"), QNString(kFinal)}) (void)owner.RemoveTable(name);
    for (int i = 1; i <= statements.Count(); ++i)
      (void)owner.RemoveTable(QNString(std::string(kDataAccess) + "#" + std::to_string(i)));
  }

  // By hand, customers minus suppliers leaves only Cid. In "minus then intersection", reading left
  // to right leaves only Fay with her null city, while intersecting partners and suppliers first
  // would keep Cid too, so the case tells the groupings apart. A failed ASSERT in one case ends
  // that case only.
  void RunEveryCombination() {
    const Combination cases[] = {
        {"union", {{kCustomer, 0}, {kSupplier, kQNCombineUnion}}},
        {"minus", {{kCustomer, 0}, {kSupplier, kQNCombineMinus}}},
        {"intersection", {{kCustomer, 0}, {kSupplier, kQNCombineIntersection}}},
        {"union of three", {{kCustomer, 0}, {kSupplier, kQNCombineUnion}, {kPartner, kQNCombineUnion}}},
        {"union then minus", {{kCustomer, 0}, {kSupplier, kQNCombineUnion}, {kPartner, kQNCombineMinus}}},
        {"minus then intersection",
         {{kCustomer, 0}, {kPartner, kQNCombineMinus}, {kSupplier, kQNCombineIntersection}}},
        {"intersection then union",
         {{kCustomer, 0}, {kSupplier, kQNCombineIntersection}, {kPartner, kQNCombineUnion}}},
    };
    for (const Combination& c : cases) ExpectDatabaseRows(c);
  }

  // The owner works on this document's storage. Members are destroyed in reverse order, so the
  // owner goes first.
  std::unique_ptr<QNVaultDocument> document;
  QNLDBDocument owner;
  std::unique_ptr<QNFileUniverse> universe;
  std::string layer;
  std::string connect;
};

TEST_F(CombineDatabaseTest, CombinationsEqualTheSetOperatorsOfSqlite) {
  layer = "SQLite";
  connect = (QNTestTempDir("qpan-combine") / "people.db").string();
  std::ofstream(connect).flush();  // an empty file is an empty database
  CreateTables();
  RunEveryCombination();
}

// PostgreSQL is reached through the ODBC layer, with the same tables and cases as SQLite.
TEST_F(CombineDatabaseTest, CombinationsEqualTheSetOperatorsOfPostgresql) {
  QN_REQUIRE_PG(pg);
  layer = "ODBC";
  connect = pg.ConnectWithCredentials();
  CreateTables();
  RunEveryCombination();
}

}  // namespace
