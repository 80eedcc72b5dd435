// Combined queries in the local database: the formula text of each step,
// the names of the leaf and intermediate tables, the two passes over the
// resource's columns, refused trees and names, and intermediates that never
// replace another provider's.
#include <gtest/gtest.h>

#include "combine_fixture.h"

using namespace qpan_combine_test;

namespace {

// The node kinds as the select tree stores them. Values outside 1 to 5, such as 0, 6 and 7, are
// refused as a bad kind, which RefusedTreesFailBeforeAnyVariable checks.
enum : int32_t { kUnion = 1, kMinus = 2, kIntersection = 3, kJoin = 4, kSynchro = 5 };
const char* const kDA = "#DP#1DAC1";
const char* const kRoot = "#DP#1DAC1#0";

// A test first defines the leaf tables, then builds a tree whose leaves come in the same order,
// runs the combination on Input() and reads the formulas, rows and columns back from doc and
// columns. Nothing ties a leaf to its table except its position, so the tree and the tables must
// agree.
class CombineTest : public ::testing::Test {
 protected:
  // Leaf tables "#DP#1DAC1#1".."#n", each with one column "city" and the given rows.
  void Leaves(const std::vector<std::vector<std::string>>& cities) {
    for (size_t i = 0; i < cities.size(); ++i) {
      std::vector<std::vector<std::string>> rows;
      for (const std::string& c : cities[i]) rows.push_back({c});
      DefineTable(doc, std::string(kDA) + "#" + std::to_string(i + 1), {"city"}, rows);
    }
  }
  // Each call starts with fresh counters but refers to the same document, columns and names, so
  // the changes a run makes can be read from the fixture afterwards.
  QNQpanCombineInput Input(const char* dataAccess = kDA) {
    return QNQpanCombineInput{doc, columns, QNString(dataAccess), fill, names};
  }
  std::string T(int n) const { return std::string(kDA) + "#" + std::to_string(n); }
  // Keeps the row order of the table, so the expected lists also fix the order in which the local
  // database returns the rows.
  std::vector<std::string> Rows(const std::string& name) {
    QNLDBTable* t = nullptr;
    if (doc.GetTable(QNString(name), t).IsFailure() || !t) return {"<none>"};
    return RowsOf(*t);
  }

  // Declared before names, which is constructed from it.
  QNLDBDocument doc;
  QNDPColumnList columns;
  QNQpanFormulaNames names{doc};
  std::vector<int> filledLeaves;  // the first column id of each leaf FillColumns saw
  // Takes the place of the callback that fills a resource's columns. It records which leaf it was
  // given and moves next on by the leaf's column count, so three leaves of one column end with
  // nextColumn at 3.
  QNQpanFillColumns fill = [this](_QNGenSelect& leaf, size_t& next) {
    filledLeaves.push_back(leaf.GetColumnObject(0));
    next += static_cast<size_t>(leaf.GetColumnCount());
    return QNSuccess::Ok();
  };
};

// A node with more than two members is folded from the left: __f1 is leaf 1 with leaf 2, and the
// root is __f1 with leaf 3. A column of __f1 keeps the name it had in its left table, hence
// "__f1/#DP#1DAC1#1.city". The member list holds the three leaves but not __f1, which is only a
// step within the node. Nice occurs in two leaves and comes out once.
TEST_F(CombineTest, ThreeRequestsByUnionGoThroughOneIntermediate) {
  Leaves({{"Lyon", "Nice"}, {"Nice", "Rome"}, {"Oslo"}});
  auto root = Node(kUnion, Members(Leaf({1}), Leaf({2}), Leaf({3})));
  QNQpanCombineInput in = Input();
  QNStringList members;
  ASSERT_TRUE(QNQpanBuildCombinedFormula(*root, in, QNString(kRoot), members).IsSuccess());
  const std::string c = ".city";
  EXPECT_EQ(FormulaOf(doc, "__f1"), "UNION(" + T(1) + "," + T(2) + "," + T(1) + "/" + T(1) + c + "," + T(2) + "/" +
                                        T(2) + c + ")");
  EXPECT_EQ(FormulaOf(doc, kRoot), "UNION(__f1," + T(3) + ",__f1/" + T(1) + c + "," + T(3) + "/" + T(3) + c + ")");
  EXPECT_EQ(Texts(members), (std::vector<std::string>{T(1), T(2), T(3)}));
  EXPECT_EQ(Rows(kRoot), (std::vector<std::string>{"Lyon", "Nice", "Rome", "Oslo"}));
  // The counter stands at the next free leaf number, one past the three leaves.
  EXPECT_EQ(in.leafCounter, 4);
  EXPECT_EQ(in.level, 4);  // two steps
  EXPECT_EQ(filledLeaves, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(in.nextColumn, 3u);
}

// Leaf numbers run through the whole tree, so the inner node takes tables 2 and 3 and the last
// leaf of the root takes 4. The inner node is computed when it is met and its table __f1 then
// counts as a member of the root, unlike __f2, which only holds a step of the root's own fold. By
// rows: Nice, Rome, Oslo minus Rome leaves Nice and Oslo; with Lyon and Nice that gives three
// cities, and Bern makes four.
TEST_F(CombineTest, LeavesAreNumberedDepthFirstThroughNestedNodes) {
  Leaves({{"Lyon", "Nice"}, {"Nice", "Rome", "Oslo"}, {"Rome"}, {"Bern"}});
  // 1 UNION (2 MINUS 3) UNION 4
  auto root = Node(kUnion, Members(Leaf({1}), Node(kMinus, Members(Leaf({2}), Leaf({3}))), Leaf({4})));
  QNQpanCombineInput in = Input();
  QNStringList members;
  ASSERT_TRUE(QNQpanBuildCombinedFormula(*root, in, QNString(kRoot), members).IsSuccess());
  // The inner node takes its name before the root's intermediate step does.
  EXPECT_EQ(Texts(members), (std::vector<std::string>{T(1), T(2), T(3), "__f1", T(4)}));
  EXPECT_EQ(FormulaOf(doc, "__f1"), "MINUS(" + T(2) + "," + T(3) + "," + T(2) + "/" + T(2) + ".city," + T(3) + "/" +
                                        T(3) + ".city)");
  EXPECT_EQ(FormulaOf(doc, "__f2"), "UNION(" + T(1) + ",__f1," + T(1) + "/" + T(1) + ".city,__f1/" + T(2) + ".city)");
  EXPECT_EQ(FormulaOf(doc, kRoot), "UNION(__f2," + T(4) + ",__f2/" + T(1) + ".city," + T(4) + "/" + T(4) + ".city)");
  EXPECT_EQ(Rows(kRoot), (std::vector<std::string>{"Lyon", "Nice", "Oslo", "Bern"}));
  EXPECT_EQ(filledLeaves, (std::vector<int>{1, 2, 3, 4}));
}

// Columns are paired by position and not by name: city goes with town and country with land. The
// two tables share only Nice|FR, so each kind gives a different set of rows, and a wrong prefix
// could not pass the check of the evaluated rows.
TEST_F(CombineTest, EveryKindHasItsPrefixAndPairsEveryColumn) {
  struct Case {
    int32_t kind;
    const char* prefix;
    std::vector<std::string> rows;
  } cases[] = {
      {kUnion, "UNION(", {"Lyon|FR", "Nice|FR", "Rome|IT"}},
      {kMinus, "MINUS(", {"Lyon|FR"}},
      {kIntersection, "INTERSECTION(", {"Nice|FR"}},
  };
  DefineTable(doc, "A", {"city", "country"}, {{"Lyon", "FR"}, {"Nice", "FR"}});
  DefineTable(doc, "B", {"town", "land"}, {{"Nice", "FR"}, {"Rome", "IT"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    auto root = Node(c.kind, Members(Leaf({1, 2}), Leaf({1, 2})));
    QNLDBTable *a = nullptr, *b = nullptr;
    ASSERT_TRUE(doc.GetTable("A", a).IsSuccess());
    ASSERT_TRUE(doc.GetTable("B", b).IsSuccess());
    QNString text;
    // The 1 is the index of the member that joins on the right, whose table is b; a holds the
    // result so far.
    ASSERT_TRUE(QNQpanStepFormula(*root, 1, *a, *b, text).IsSuccess());
    EXPECT_EQ(text.str(), std::string(c.prefix) + "A,B,A/A.city,B/B.town,A/A.country,B/B.land)");
    // The local database evaluates it as the kind means.
    QNLDBTable* v = nullptr;
    ASSERT_TRUE(doc.CreateVariable(QNDPVariableSpec("V"), v).IsSuccess());
    QNLDBAttribute* attr = nullptr;
    ASSERT_TRUE(v->GetAttribute(kQNQpanFormulaAttribute, attr, 1).IsSuccess());
    ASSERT_TRUE(attr->SetText(text).IsSuccess());
    ASSERT_TRUE(v->Commit().IsSuccess());
    EXPECT_EQ(RowsOf(*v), c.rows);
  }
}

// The axis objects are looked up by id in each member, so year is the first column of member 0 but
// the third of member 1. Both sides carry an outer mark, so rows without a partner stay: 2023|N
// has no refunds and 2024|E no revenue, both shown as "~". Revenue and refunds are not named in
// the formula and still reach the result.
TEST_F(CombineTest, JoinOnTwoAxisObjectsWritesTheOuterMarksOnceAndOneTriplePerAxis) {
  // Member 0 shows (year 10, store 11, revenue 12); member 1 (store 11, refunds 13, year 10).
  DefineTable(doc, std::string(kDA) + "#1", {"year", "store", "revenue"},
              {{"2023", "N", "5"}, {"2024", "N", "7"}, {"2024", "S", "2"}});
  DefineTable(doc, std::string(kDA) + "#2", {"store", "refunds", "year"}, {{"N", "1", "2024"}, {"E", "4", "2024"}});
  auto root = Node(kJoin, Members(Leaf({10, 11, 12}), Leaf({11, 13, 10})), {10, 11});
  QNQpanCombineInput in = Input();
  QNStringList members;
  ASSERT_TRUE(QNQpanBuildCombinedFormula(*root, in, QNString(kRoot), members).IsSuccess());
  const std::string a = T(1), b = T(2);
  EXPECT_EQ(FormulaOf(doc, kRoot), "JOIN(" + a + "," + b + ",'+','+'," + a + "/" + a + ".year," + b + "/" + b +
                                       ".year,\"=\"," + a + "/" + a + ".store," + b + "/" + b + ".store,\"=\")");
  EXPECT_EQ(Rows(kRoot), (std::vector<std::string>{"2023|N|5|~", "2024|N|7|1", "2024|S|2|~", "2024|E|~|4"}));
}

// A step of a synchro gives the unnumbered columns of its left table the current level and those
// of its right table the next one, here 6 and 7, and then raises the level by two. Revenue keeps
// its 3, and the column of a table outside the tree is left alone. All columns stay on their own
// tables, where a union moves its left ones.
TEST_F(CombineTest, ColumnPassesRenumberOnlyNegativeNumbersOfASynchro) {
  DefineTable(doc, std::string(kDA) + "#1", {"year", "revenue"}, {{"2024", "7"}});
  DefineTable(doc, std::string(kDA) + "#2", {"year", "refunds"}, {{"2024", "1"}});
  columns.push_back(Column(10, T(1), -1, "Year"));
  columns.push_back(Column(12, T(1), 3, "Revenue"));  // already numbered: kept
  columns.push_back(Column(10, T(2), -1, "Year again"));
  columns.push_back(Column(13, T(2), -1, "Refunds"));
  columns.push_back(Column(14, "elsewhere", -1, "Other"));
  auto root = Node(kSynchro, Members(Leaf({10, 12}), Leaf({10, 13})), {10});
  QNQpanCombineInput in = Input();
  // Starting above zero shows that the numbers come from the level and are not counted from the
  // start of the tree.
  in.level = 6;
  QNStringList members;
  ASSERT_TRUE(QNQpanBuildCombinedFormula(*root, in, QNString(kRoot), members).IsSuccess());
  std::vector<int32_t> numbers;
  std::vector<std::string> seconds, tables;
  for (const auto& c : columns) {
    int32_t n = 0;
    QNString s, t;
    (void)c->GetNumber(n);
    (void)c->GetSecondName(s);
    (void)c->GetTableName(t);
    numbers.push_back(n);
    seconds.push_back(s.str());
    tables.push_back(t.str());
  }
  EXPECT_EQ(numbers, (std::vector<int32_t>{6, 3, 7, 7, -1}));
  // A synchro gives each column the second name of the first column of its object.
  EXPECT_EQ(seconds, (std::vector<std::string>{"Year", "Revenue", "Year", "Refunds", "Other"}));
  EXPECT_EQ(tables, (std::vector<std::string>{T(1), T(1), T(2), T(2), "elsewhere"}));
  EXPECT_EQ(in.level, 8);
}

// The left column now reads from the node's table, because the combined rows are found there under
// the left names. The right column stays on its leaf. Place shows object 2, as Town does before
// it, and so takes the second name Town even though it already has a number.
TEST_F(CombineTest, ColumnPassesOfAUnionMoveTheLeftTableToTheNodeTable) {
  Leaves({{"Lyon"}, {"Nice"}});
  columns.push_back(Column(1, T(1), -1, "City"));
  columns.push_back(Column(2, T(2), -1, "Town"));
  columns.push_back(Column(2, T(2), 4, "Place"));  // numbered: takes the second name of object 2's first column
  auto root = Node(kUnion, Members(Leaf({1}), Leaf({2})));
  QNQpanCombineInput in = Input();
  QNStringList members;
  ASSERT_TRUE(QNQpanBuildCombinedFormula(*root, in, QNString(kRoot), members).IsSuccess());
  QNString t0, t1, s2;
  int32_t n0 = 0;
  (void)columns[0]->GetTableName(t0);
  (void)columns[0]->GetNumber(n0);
  (void)columns[1]->GetTableName(t1);
  (void)columns[2]->GetSecondName(s2);
  EXPECT_EQ(t0.str(), kRoot);
  EXPECT_EQ(n0, -1);  // only a synchro renumbers
  EXPECT_EQ(t1.str(), T(2));
  EXPECT_EQ(s2.str(), "Town");
}

// Each refused tree must report its own code and leave the root without a formula. The nested case
// shows that a bad kind below a sound root is caught as well.
TEST_F(CombineTest, RefusedTreesFailBeforeAnyVariable) {
  Leaves({{"Lyon"}, {"Nice"}});
  struct Case {
    const char* what;
    std::unique_ptr<_QNGenSelect> root;
    uint16_t code;
  };
  // The cases own their trees through unique_ptr and cannot be copied out of a braced list, so
  // they are added one at a time.
  std::vector<Case> cases;
  cases.push_back({"no members", Leaf({1}), kQNQpanCombineNoMembers});
  cases.push_back({"one member", Node(kUnion, Members(Leaf({1}))), kQNQpanCombineNoMembers});
  cases.push_back({"kind 0", Node(0, Members(Leaf({1}), Leaf({1}))), kQNQpanCombineBadKind});
  cases.push_back({"kind 6", Node(6, Members(Leaf({1}), Leaf({1}))), kQNQpanCombineBadKind});
  cases.push_back({"nested kind 7", Node(kUnion, Members(Leaf({1}), Node(7, Members(Leaf({1}), Leaf({1}))))),
                   kQNQpanCombineBadKind});
  cases.push_back({"join axis not a column of member 1", Node(kJoin, Members(Leaf({1}), Leaf({2})), {1}),
                   kQNQpanCombineNoColumn});
  // Only two leaf tables exist, so the step over leaves 1 and 2 succeeds and creates __f1 before
  // the third leaf is found missing. All cases share the document, so this one has to stay last:
  // its __f1 would fail the checks of any case after it.
  cases.push_back({"missing leaf table", Node(kUnion, Members(Leaf({1}), Leaf({1}), Leaf({1}))), kQNLDBNotFound});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New names for each case start the search for a free number afresh, so a stray intermediate
    // would appear as __f1 or __f2, the names checked below.
    QNQpanFormulaNames fresh(doc);
    QNQpanCombineInput in{doc, columns, QNString(kDA), fill, fresh};
    QNStringList members;
    const QNSuccess s = QNQpanBuildCombinedFormula(*c.root, in, QNString(kRoot), members);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), c.code);
    // (The local database itself answers the root's name with the leaves appended.)
    EXPECT_EQ(FormulaOf(doc, kRoot), "<no formula>");
    for (const char* n : {"__f1", "__f2"}) {
      if (std::string(c.what) == "missing leaf table" && std::string(n) == "__f1") continue;  // its first step stands
      EXPECT_FALSE(Exists(doc, n)) << n;
    }
  }
}

// Country is the second column on the left and has no partner on the right. The node fails instead
// of combining only the first pair.
TEST_F(CombineTest, AMemberWithFewerColumnsFailsTheNode) {
  DefineTable(doc, T(1), {"city", "country"}, {{"Lyon", "FR"}});
  DefineTable(doc, T(2), {"city"}, {{"Nice"}});
  auto root = Node(kUnion, Members(Leaf({1, 2}), Leaf({1})));
  QNQpanCombineInput in = Input();
  QNStringList members;
  EXPECT_EQ(QNQpanBuildCombinedFormula(*root, in, QNString(kRoot), members).Code(), kQNQpanCombineNoColumn);
  EXPECT_EQ(FormulaOf(doc, kRoot), "<no formula>");
}

// The local database refuses such names itself; a table as another owner
// might answer it shows that the formula never carries one.
class NamedTable final : public QNLDBTable {
 public:
  // The columns are allocated one by one and belong to the table, so the pointers GetColumn gives
  // out stay valid as long as the table lives.
  NamedTable(std::string name, std::vector<std::string> columns) : name_(std::move(name)) {
    for (auto& c : columns) columns_.push_back(std::make_unique<NamedColumn>(std::move(c)));
  }
  QNSuccess GetName(QNString& out) const override { out = QNString(name_); return QNSuccess::Ok(); }
  uint32_t GetColumnCount() const override { return static_cast<uint32_t>(columns_.size()); }
  uint32_t GetRowCount() const override { return 0; }
  // An index past the last column gives null.
  QNLDBColumn* GetColumn(uint32_t i) override { return i < columns_.size() ? columns_[i].get() : nullptr; }
  QNLDBColumn* GetColumnByName(const QNString&) override { return nullptr; }
  // Attributes, commits, marks and sort keys fail here, so the step under test has only the
  // table's name and columns to work from.
  QNSuccess GetAttribute(const QNString&, QNLDBAttribute*&, int32_t) override { return QNSuccess::Fail(); }
  QNSuccess CommitAttribute(const QNString&) override { return QNSuccess::Fail(); }
  QNSuccess Commit() override { return QNSuccess::Fail(); }
  QNSuccess Mark(int32_t) override { return QNSuccess::Fail(); }
  int32_t GetMark() const override { return 0; }
  QNSuccess AddSortKey(char, const QNString&) override { return QNSuccess::Fail(); }

 private:
  class NamedColumn final : public QNLDBColumn {
   public:
    explicit NamedColumn(std::string n) : n_(std::move(n)) {}
    QNSuccess GetName(QNString& out) const override { out = QNString(n_); return QNSuccess::Ok(); }
    int32_t GetValueType() const override { return 0; }
    QNSuccess SetValueType(int32_t) override { return QNSuccess::Fail(); }
    int32_t IsExcluded() const override { return 0; }
    void SetExcluded(int32_t) override {}
    int32_t IsDocumentDefined() const override { return 0; }
    int32_t IsActive() const override { return 1; }
    int32_t IsHidden() const override { return 0; }
    void SetHidden(int32_t) override {}
    int32_t GetKind() const override { return 0; }
    int32_t GetNumber() const override { return 0; }
    // Formulas and cell values are refused as well; a column answers with nothing but its name and
    // fixed flags.
    QNSuccess GetFormula(QNString&) const override { return QNSuccess::Fail(); }
    QNSuccess SetFormula(const QNString&) override { return QNSuccess::Fail(); }
    QNSuccess MarkCell(uint32_t, int32_t) override { return QNSuccess::Fail(); }
    QNSuccess GetValue(uint32_t, QNLSValue&) const override { return QNSuccess::Fail(); }
    QNSuccess GetCellText(uint32_t, QNString&) const override { return QNSuccess::Fail(); }

   private:
    std::string n_;
  };
  std::string name_;
  std::vector<std::unique_ptr<NamedColumn>> columns_;
};

// The names go into the formula text as they are, so one that holds syntax would change its
// meaning: the table "T1),SORT(T1" would close the call after T1 and open another. An empty name
// is refused too.
TEST(CombineNames, ANameTheFormulaLanguageReadsAsSyntaxFailsTheStep) {
  struct Case {
    const char* what;
    std::string a, b, columnA, columnB;
  } cases[] = {
      {"table closing the call", "T1),SORT(T1", "T2", "c", "c"},
      {"column with a comma", "T1", "T2", "c,T2/x", "c"},
      {"column with a quote", "T1", "T2", "c", "c\"=\""},
      {"column with a slash", "T1", "T2", "T1/c", "c"},
      {"empty table name", "", "T2", "c", "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NamedTable a(c.a, {c.columnA}), b(c.b, {c.columnB});
    // A union writes every column and a join only those of the axis, so both ways of building the
    // text are tried. The node's axis is the single object 1.
    for (int32_t kind : {kUnion, kJoin}) {
      auto node = Node(kind, Members(Leaf({1}), Leaf({1})), {1});
      // The output starts with a known text to show that a failed step leaves it as it was and
      // never hands back half a formula.
      QNString text("untouched");
      EXPECT_EQ(QNQpanStepFormula(*node, 1, a, b, text).Code(), kQNVKBadName);
      EXPECT_EQ(text.str(), "untouched");
    }
  }
}

// Four leaves need two intermediates before the root. With 1 and 3 taken, the steps are __f2 from
// leaves 1 and 2, __f4 from __f2 and leaf 3, and the root from __f4 and leaf 4. The fixture made
// its names object before the foreign tables were defined, so the document has to be asked when a
// name is taken.
TEST_F(CombineTest, IntermediatesTakeNumbersFreeInTheDocument) {
  // Another provider of the document holds __f1 and __f3.
  DefineTable(doc, "__f1", {"x"}, {{"theirs"}});
  DefineTable(doc, "__f3", {"x"}, {{"theirs"}});
  Leaves({{"a"}, {"b"}, {"c"}, {"d"}});
  auto root = Node(kUnion, Members(Leaf({1}), Leaf({1}), Leaf({1}), Leaf({1})));
  QNQpanCombineInput in = Input();
  QNStringList members;
  ASSERT_TRUE(QNQpanBuildCombinedFormula(*root, in, QNString(kRoot), members).IsSuccess());
  EXPECT_EQ(FormulaOf(doc, "__f2").substr(0, 6), "UNION(");
  EXPECT_EQ(FormulaOf(doc, "__f4").substr(0, 11), "UNION(__f2,");
  EXPECT_EQ(FormulaOf(doc, kRoot).substr(0, 11), "UNION(__f4,");
  EXPECT_EQ(Rows("__f1"), (std::vector<std::string>{"theirs"}));
  EXPECT_EQ(Rows("__f3"), (std::vector<std::string>{"theirs"}));
}

TEST_F(CombineTest, ANewRunRemovesOnlyThisProvidersPreviousIntermediates) {
  // Run 1 through data access DAC1, then run 2 through DAC2, with another
  // provider's combination beside them.
  DefineTable(doc, "#DP#2DAC1#1", {"c"}, {{"x"}});
  DefineTable(doc, "#DP#2DAC1#2", {"c"}, {{"y"}});
  DefineTable(doc, "#DP#2DAC1#3", {"c"}, {{"z"}});
  {
    QNQpanFormulaNames otherNames(doc);
    QNDPColumnList otherColumns;
    QNQpanCombineInput other{doc, otherColumns, QNString("#DP#2DAC1"), nullptr, otherNames};
    auto tree = Node(kUnion, Members(Leaf({1}), Leaf({1}), Leaf({1})));
    ASSERT_TRUE(QNQpanCombineResults(*tree, other, QNString("#DP#2DAC1#0"), QNString()).IsSuccess());
  }
  ASSERT_TRUE(Exists(doc, "__f1"));  // the other provider's

  Leaves({{"a"}, {"b"}, {"c"}, {"d"}});
  columns.push_back(Column(1, T(1), -1, "City"));
  // The inner minus takes __f2 and the first step of the union __f3, as __f1 is already in use by
  // the other provider.
  auto first = Node(kUnion, Members(Leaf({1}), Node(kMinus, Members(Leaf({1}), Leaf({1}))), Leaf({1})));
  QNQpanCombineInput in1 = Input();
  ASSERT_TRUE(QNQpanCombineResults(*first, in1, QNString(kRoot), QNString()).IsSuccess());
  EXPECT_TRUE(Exists(doc, "__f2") && Exists(doc, "__f3"));
  QNLDBTable* root1 = nullptr;
  ASSERT_TRUE(doc.GetTable(kRoot, root1).IsSuccess());
  EXPECT_EQ(root1->GetMark(), kQNQpanFinalTableMark);
  QNString table;
  (void)columns[0]->GetTableName(table);
  // The column started on leaf 1 and now reads from the final table of the first run.
  EXPECT_EQ(table.str(), kRoot);

  const char* const da2 = "#DP#1DAC2";
  for (int i = 1; i <= 2; ++i) DefineTable(doc, std::string(da2) + "#" + std::to_string(i), {"c"}, {{"n"}});
  // Two leaves combine directly into the root without an intermediate, so __f2 and __f3 cannot
  // come back under the same names and hide a missing removal.
  auto second = Node(kUnion, Members(Leaf({1}), Leaf({1})));
  QNQpanFormulaNames names2(doc);
  QNQpanCombineInput in2{doc, columns, QNString(da2), fill, names2};
  // The last argument names the final table of the previous run. Its intermediates are removed,
  // and the column that read from it moves on to the new final table.
  ASSERT_TRUE(QNQpanCombineResults(*second, in2, QNString("#DP#1DAC2#0"), QNString(kRoot)).IsSuccess());
  EXPECT_FALSE(Exists(doc, "__f2"));
  EXPECT_FALSE(Exists(doc, "__f3"));
  EXPECT_TRUE(Exists(doc, "__f1"));
  // This result is computed through __f1, so the rows show that the other provider's intermediate
  // still works, beyond merely existing.
  EXPECT_EQ(Rows("#DP#2DAC1#0"), (std::vector<std::string>{"x", "y", "z"}));
  (void)columns[0]->GetTableName(table);
  EXPECT_EQ(table.str(), "#DP#1DAC2#0");
}

// The old intermediates may go only once the new combination stands. Here the lookup of the first
// DAC2 leaf fails, so __f1 stays and the previous final table still gives its rows.
TEST_F(CombineTest, AFailedRunKeepsThePreviousIntermediates) {
  Leaves({{"a"}, {"b"}, {"c"}});
  auto first = Node(kUnion, Members(Leaf({1}), Leaf({1}), Leaf({1})));
  QNQpanCombineInput in1 = Input();
  ASSERT_TRUE(QNQpanCombineResults(*first, in1, QNString(kRoot), QNString()).IsSuccess());
  ASSERT_TRUE(Exists(doc, "__f1"));
  // The second run's data access left no tables.
  auto second = Node(kUnion, Members(Leaf({1}), Leaf({1})));
  QNQpanFormulaNames names2(doc);
  QNQpanCombineInput in2{doc, columns, QNString("#DP#1DAC2"), fill, names2};
  EXPECT_EQ(QNQpanCombineResults(*second, in2, QNString("#DP#1DAC2#0"), QNString(kRoot)).Code(), kQNLDBNotFound);
  EXPECT_TRUE(Exists(doc, "__f1"));
  EXPECT_EQ(Rows(kRoot), (std::vector<std::string>{"a", "b", "c"}));
}

// An intermediate name is "__f" followed by at least one digit and nothing else. Removal depends
// on this test, so a looser one could pick up a table that is not an intermediate.
TEST(CombineNames, IntermediateNamesAndTheFormulaChain) {
  for (const char* yes : {"__f1", "__f42"}) EXPECT_TRUE(QNQpanIsIntermediateName(QNString(yes))) << yes;
  for (const char* no : {"__f", "__fx", "__f1a", "f1", "#DP#1DAC1#1", "__P__f1"})
    EXPECT_FALSE(QNQpanIsIntermediateName(QNString(no))) << no;
  // A chain that loops back on itself is followed once.
  QNLDBDocument doc;
  // R names __f1 and __f2, and these two name each other. Only the formula texts are set and
  // nothing is committed, since the chain is read from the text and such a loop has no rows to
  // compute.
  for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
           {"R", "UNION(__f1,__f2,__f1/x,__f2/x)"}, {"__f1", "MINUS(__f2,T,__f2/x,T/x)"}, {"__f2", "UNION(__f1,U)"}}) {
    QNLDBTable* v = nullptr;
    ASSERT_TRUE(doc.CreateVariable(QNDPVariableSpec(name), v).IsSuccess());
    QNLDBAttribute* a = nullptr;
    ASSERT_TRUE(v->GetAttribute(kQNQpanFormulaAttribute, a, 1).IsSuccess());
    ASSERT_TRUE(a->SetText(text).IsSuccess());
  }
  QNStringList found;
  ASSERT_TRUE(QNQpanCollectIntermediates(doc, QNString("R"), found).IsSuccess());
  // Each intermediate is listed once, in the order it is first met; T and U are left out because
  // their names are not of the intermediate form.
  EXPECT_EQ(Texts(found), (std::vector<std::string>{"__f1", "__f2"}));
  QNStringList none;
  // A table that does not exist has no chain: the call succeeds and the list stays empty.
  ASSERT_TRUE(QNQpanCollectIntermediates(doc, QNString("missing"), none).IsSuccess());
  EXPECT_TRUE(none.IsEmpty());
}

}  // namespace
