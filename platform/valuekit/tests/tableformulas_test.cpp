// Table formulas over small fixtures with known answers.
#include <gtest/gtest.h>

#include <map>

#include "valuekit/tableformulas.h"

namespace {
// Builds tables from rows of texts; "~" is a null cell, numbers go into number columns.
struct Source : QNVKTableSource {
  // The map owns the tables, and FindTable hands out plain pointers into it, valid until an entry
  // is replaced or the source ends. The std::less<> comparison lets find take a string_view
  // without building a string.
  std::map<std::string, std::unique_ptr<QNLSTable>, std::less<>> tables;
  const QNLSTable* FindTable(std::string_view name) override {
    auto it = tables.find(name);
    // Null means an unknown table, which the evaluator reports as kQNVKUnknownTable with the name.
    return it == tables.end() ? nullptr : it->second.get();
  }
  // Cells go to columns by position, so a row must not have more texts than there are columns.
  void Add(const std::string& name, std::vector<std::pair<const char*, int32_t>> cols,
           std::vector<std::vector<const char*>> rows) {
    auto t = std::make_unique<QNLSTable>(name);
    for (auto& [c, type] : cols) EXPECT_TRUE(t->AddColumn(c, type).IsSuccess());
    for (auto& row : rows) {
      for (size_t c = 0; c < row.size(); ++c) {
        QNLSCell cell;
        if (std::string_view(row[c]) == "~") cell.kind = QNLSCell::Kind::Null;
        else { cell.kind = QNLSCell::Kind::Text; cell.s = row[c]; }
        t->Column(c)->Append(cell);
      }
    }
    // The cells were appended to the columns one by one, so the table's row count is brought into
    // line once all rows are in.
    EXPECT_TRUE(t->SyncRowCount().IsSuccess());
    tables[name] = std::move(t);
  }
};

// Gives one line per row, with cells joined by a bar and "~" where CellText fails, as it does for
// a null cell.
std::vector<std::string> Rows(const QNLSTable& t) {
  std::vector<std::string> out;
  for (size_t r = 0; r < t.RowCount(); ++r) {
    std::string line;
    for (size_t c = 0; c < t.ColumnCount(); ++c) {
      QNString text;
      if (c) line += "|";
      line += t.Column(c)->CellText(r, text).IsSuccess() ? text.str() : std::string("~");
    }
    out.push_back(line);
  }
  return out;
}

class TableFormulas : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first and third rows are equal, the fourth has no amount and the last has no city; the
    // tests below count on this.
    src.Add("S", {{"city", kQNLSColText}, {"region", kQNLSColText}, {"amount", kQNLSColNumber}},
            {{"Lyon", "RA", "10"}, {"Paris", "IDF", "5"}, {"Lyon", "RA", "10"}, {"Nice", "PACA", "~"},
             {"Lyon", "RA", "7"}, {"~", "IDF", "1"}});
    // A holds x|1 twice. The only key in both tables is y, with the value 2 on each side, and B
    // also has a null key.
    src.Add("A", {{"k", kQNLSColText}, {"v", kQNLSColInteger}}, {{"x", "1"}, {"y", "2"}, {"z", "3"}, {"x", "1"}});
    src.Add("B", {{"k", kQNLSColText}, {"w", kQNLSColNumber}}, {{"y", "2"}, {"w", "9"}, {"~", "4"}});
  }
  std::vector<std::string> Eval(const char* formula) {
    std::unique_ptr<QNLSTable> out;
    QNString why;
    const QNSuccess s = QNVKEvaluateTable(formula, src, out, &why);
    EXPECT_TRUE(s.IsSuccess()) << formula << ": " << why.str();
    // A failed formula gives an empty list, so the caller's comparison fails without touching a
    // null table.
    return out ? Rows(*out) : std::vector<std::string>{};
  }
  Source src;
};
}  // namespace

TEST_F(TableFormulas, ProjectionCountsDistinctRows) {
  // Six rows give four cities: Lyon counts once for its three rows, and the null city counts as a
  // value of its own.
  EXPECT_EQ(Eval("PROJECTION(S,S/city)"), (std::vector<std::string>{"Lyon", "Paris", "Nice", "~"}));
  EXPECT_EQ(Eval("PROJECTION(S,S/city,S/region)").size(), 4u);
  EXPECT_EQ(Eval("PROJECTION(S,S/region)").size(), 3u);
  // Even with NO_AGGREGATION the two Lyon|10 rows become one, while Lyon|7 stays apart.
  EXPECT_EQ(Eval("PROJECTION(S,S/city,S/amount,\"NO_AGGREGATION\")"),
            (std::vector<std::string>{"Lyon|10", "Paris|5", "Nice|~", "Lyon|7", "~|1"}));
  EXPECT_EQ(Eval("PROJECTION(S)").size(), 5u);  // every column: one duplicate row gone
}

TEST_F(TableFormulas, SelectionsKeepRowsWithoutEmptyCells) {
  // A row stays only if both cells are filled. Both Lyon|RA|10 rows come through, since a
  // selection does not remove duplicates.
  EXPECT_EQ(Eval("SELECTION(S,NOT(OR(IS_EMPTY(S/city[]),IS_EMPTY(S/amount[]))))"),
            (std::vector<std::string>{"Lyon|RA|10", "Paris|IDF|5", "Lyon|RA|10", "Lyon|RA|7"}));
  EXPECT_EQ(Eval("SELECTION(S,AND(IS_EMPTY(S/amount[]),NOT(IS_EMPTY(S/city[]))))"),
            (std::vector<std::string>{"Nice|PACA|~"}));
  EXPECT_EQ(Eval("SELECTION_NOT_EMPTY(S,city)").size(), 5u);
  // Nested: selection over a projection, as the export writes it.
  EXPECT_EQ(Eval("SELECTION(PROJECTION(S,S/city,S/amount),NOT(OR(IS_EMPTY(S/city[]),IS_EMPTY(S/amount[]))))"),
            (std::vector<std::string>{"Lyon|10", "Paris|5", "Lyon|7"}));
}

TEST_F(TableFormulas, SortIsStableOverSeveralKeys) {
  // The null city sorts first. Within Lyon the amounts fall as numbers, 10, 10, 7; compared as
  // texts, 7 would lead.
  EXPECT_EQ(Eval("SORT(S,'A',S/city,'D',S/amount)"),
            (std::vector<std::string>{"~|IDF|1", "Lyon|RA|10", "Lyon|RA|10", "Lyon|RA|7", "Nice|PACA|~",
                                      "Paris|IDF|5"}));
  // Three rows share the highest region, RA, and the first of them in the table leads.
  EXPECT_EQ(Eval("SORT(S,'D',S/region)").front(), "Lyon|RA|10");
}

TEST_F(TableFormulas, CombinationsOfTwoTables) {
  // The columns are given in pairs, k with k and v with w. The integer 2 and the number 2 are
  // equal, so y|2 comes out once.
  EXPECT_EQ(Eval("UNION(A,B,A/k,B/k,A/v,B/w)"),
            (std::vector<std::string>{"x|1", "y|2", "z|3", "w|9", "~|4"}));
  EXPECT_EQ(Eval("MINUS(A,B,A/k,B/k,A/v,B/w)"), (std::vector<std::string>{"x|1", "z|3"}));
  EXPECT_EQ(Eval("INTERSECTION(A,B,A/k,B/k,A/v,B/w)"), (std::vector<std::string>{"y|2"}));
  // Full outer join on k: matched y, A's x twice and z alone, B's w and the null key alone.
  EXPECT_EQ(Eval("JOIN(A,B,'+','+',A/k,B/k,\"=\")"),
            (std::vector<std::string>{"x|1|~", "y|2|2", "z|3|~", "x|1|~", "w|~|9", "~|~|4"}));
  EXPECT_EQ(Eval("JOIN(A,B,'-','-',A/k,B/k,\"=\")"), (std::vector<std::string>{"y|2|2"}));
  // A join on two axes, the form the combined queries write.
  EXPECT_EQ(Eval("JOIN(A,B,'+','+',A/k,B/k,\"=\",A/v,B/w,\"=\")").size(), 6u);
}

TEST_F(TableFormulas, BadFormulasFailWithAReason) {
  const char* bad[] = {"PROJECTION(Nope,Nope/a)", "PROJECTION(S,S/nope)", "PROJECTION(S,A/k)",
                       "SELECTION(S,IS_EMPTY(S/city[1]))", "SORT(S,'X',S/city)", "UNION(A,S)",
                       "JOIN(A,B,'+','+',A/k,B/k,\">\")", "FROB(S)", "S", "PROJECTION(S,\"SUM\")"};
  for (const char* f : bad) {
    SCOPED_TRACE(f);
    std::unique_ptr<QNLSTable> out;
    QNString why;
    EXPECT_TRUE(QNVKEvaluateTable(f, src, out, &why).IsFailure());
    // No partial table may be left in out after a failure.
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(why.IsEmpty());
  }
}

// The first failure decides both the message and the code, also when it
// happens inside a nested formula or in a table argument that answered null.
TEST_F(TableFormulas, TheFirstFailureGivesTheCodeAndTheMessage) {
  struct Case {
    const char* formula;
    uint16_t code;
    const char* why;
  };
  // The UNION case has two faults, an unknown column in its first argument and an unknown table in
  // its second. The first one counts, so the code is kQNVKEvalError and not kQNVKUnknownTable.
  const Case cases[] = {
      {"PROJECTION(Nope,Nope/a)", kQNVKUnknownTable, "unknown table Nope"},
      {"JOIN(A,Nope,'+','+',A/k,Nope/k,\"=\")", kQNVKUnknownTable, "unknown table Nope"},
      {"SELECTION(SORT(Nope,'A',Nope/a),IS_EMPTY(S/city[]))", kQNVKUnknownTable, "unknown table Nope"},
      {"UNION(PROJECTION(S,S/nope),Nope)", kQNVKEvalError, "unknown column nope"},
      {"MINUS(A,B,A/k)", kQNVKEvalError, "MINUS takes pairs of columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    std::unique_ptr<QNLSTable> out;
    QNString why;
    const QNSuccess s = QNVKEvaluateTable(c.formula, src, out, &why);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), c.code);
    EXPECT_EQ(why.str(), c.why);
  }
}
