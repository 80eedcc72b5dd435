// Which operators a connection offers and which operands an operator takes.
#include "qpan/panel_list_codes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "universe/parameters.h"
#include "universe_json/builder.h"

namespace {

using Codes = std::vector<int32_t>;

// RDBMS parameters that give exactly the operator entries they were made
// with, empty SQL texts included (a universe file never hands one out).
class OperatorParameters final : public QNParameters {
 public:
  // A key given twice would keep the later SQL text, as the entries go into a map.
  explicit OperatorParameters(std::initializer_list<std::pair<const char*, const char*>> ops) {
    for (const auto& [key, sql] : ops) entries_[key] = QNOperatorEntry{QNString(key), QNString(sql)};
  }
  // The match is exact, case and blanks included. The pointer leads into the map, so it holds only
  // as long as this object lives.
  [[nodiscard]] const QNOperatorEntry* GetOperator(std::string_view name) const override {
    // Counted before the search, so a key without an entry counts too.
    ++lookups;
    // The map compares std::string keys and cannot be searched with a string_view directly.
    auto it = entries_.find(std::string(name));
    return it == entries_.end() ? nullptr : &it->second;
  }
  // Mutable because GetOperator is const. The tests read it to see how many keys were asked for.
  mutable int lookups = 0;

  // The overrides from here on give fixed answers, whatever the test case. Only the operator
  // entries and the pattern flag differ between cases, so a difference in the result comes from
  // those.
  void SetName(std::string_view) override {}
  [[nodiscard]] QNString GetName() const override { return {}; }
  QNSuccess GetText(int32_t, QNString&) const override { return QNSuccess::Fail(); }
  [[nodiscard]] QNString GetSourceName() const override { return {}; }
  [[nodiscard]] QNString GetConnectionName() const override { return {}; }
  [[nodiscard]] QNString GetRdbmsName() const override { return {}; }
  [[nodiscard]] QNString GetNetworkLayer() const override { return {}; }
  [[nodiscard]] QNString GetConnectString() const override { return {}; }
  [[nodiscard]] QNString GetExtraText() const override { return {}; }
  [[nodiscard]] QNString GetUserName() const override { return {}; }
  [[nodiscard]] QNString GetPassword() const override { return {}; }
  [[nodiscard]] int16_t GetConnectionId() const override { return 0; }
  [[nodiscard]] int32_t GetConnectionValueA() const override { return 0; }
  [[nodiscard]] int32_t GetConnectionValueB() const override { return 0; }
  [[nodiscard]] QNBool IsRowLimitSet() const override { return QNFalse; }
  [[nodiscard]] int32_t GetRowLimit() const override { return 0; }
  [[nodiscard]] QNBool IsTimeLimitSet() const override { return QNFalse; }
  [[nodiscard]] int32_t GetTimeLimit() const override { return 0; }
  [[nodiscard]] QNBool IsLongTextLimitSet() const override { return QNFalse; }
  [[nodiscard]] int32_t GetLongTextLimit() const override { return 0; }
  // Fails without writing to the output, so a caller must not read a value from it.
  QNSuccess GetString(std::string_view, std::string_view, std::string_view, QNString&) const override {
    return QNSuccess::Fail();
  }
  QNSuccess GetInt(std::string_view, std::string_view, std::string_view, int32_t&) const override {
    return QNSuccess::Fail();
  }
  [[nodiscard]] QNString GetUnionText() const override { return {}; }
  [[nodiscard]] QNString GetIntersectText() const override { return {}; }
  [[nodiscard]] QNString GetMinusText() const override { return {}; }
  [[nodiscard]] QNBool IsGroupByPosition() const override { return QNFalse; }
  [[nodiscard]] QNBool IsWithoutContexts() const override { return QNFalse; }
  [[nodiscard]] QNBool IsColumnAliasing() const override { return QNFalse; }
  [[nodiscard]] QNBool IsDistinctAvailable() const override { return QNTrue; }

 private:
  // Filled by the constructor and not changed afterwards, so the pointers handed out stay valid.
  std::map<std::string, QNOperatorEntry> entries_;
};

TEST(PanelListCodes, OperatorsFollowTheRdbmsParameters) {
  struct Case {
    const char* what;
    // An initializer_list only refers to its array. Here the braces that fill the cases table
    // extend the life of that array to that of the table, so the loop may still read it.
    std::initializer_list<std::pair<const char*, const char*>> ops;
    bool patterns;
    Codes expected;
  };
  // The codes are fixed numbers, not places in the list. The first case names its keys in code
  // order, from EQUAL as 0 to NOT_MATCH as 13; 14 and 15 have no key and need no entry. So EQUAL,
  // SUP, NOT_BETWEEN and IN_LIST give 0, 3, 7 and 8, followed by 14 and 15.
  const Case cases[] = {
      {.what = "every operator, with patterns",
       .ops = {{"EQUAL", "="}, {"DIFF", "<>"}, {"STRICT_SUP", ">"}, {"SUP", ">="}, {"STRICT_INF", "<"},
               {"INF", "<="}, {"BETWEEN", "BETWEEN"}, {"NOT_BETWEEN", "NOT BETWEEN"}, {"IN_LIST", "IN"},
               {"NOT_IN_LIST", "NOT IN"}, {"NULL", "IS NULL"}, {"NOT_NULL", "IS NOT NULL"}, {"MATCH", "LIKE"},
               {"NOT_MATCH", "NOT LIKE"}},
       .patterns = true,
       .expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {.what = "patterns not asked for",
       .ops = {{"EQUAL", "="}, {"MATCH", "LIKE"}, {"NOT_MATCH", "NOT LIKE"}},
       .patterns = false,
       .expected = {0, 14, 15}},
      {.what = "no BETWEEN: the others keep their codes",
       .ops = {{"EQUAL", "="}, {"SUP", ">="}, {"NOT_BETWEEN", "NOT BETWEEN"}, {"IN_LIST", "IN"}},
       .patterns = true,
       .expected = {0, 3, 7, 8, 14, 15}},
      {.what = "an empty SQL text counts as no entry",
       .ops = {{"EQUAL", "="}, {"BETWEEN", ""}, {"MATCH", ""}, {"NULL", ""}},
       .patterns = true,
       .expected = {0, 14, 15}},
      {.what = "keys are matched exactly",
       .ops = {{"equal", "="}, {"EQUAL ", "="}, {"DIFF", "<>"}},
       .patterns = true,
       .expected = {1, 14, 15}},
      {.what = "no operator at all: the two last ones stay",
       .ops = {},
       .patterns = true,
       .expected = {14, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so that the lookup count starts at zero.
    const OperatorParameters parameters(c.ops);
    // Compares whole lists, so the ascending order of the codes is checked too.
    EXPECT_EQ(QNOfferedOperators(&parameters, c.patterns), c.expected);
    // The pattern keys are not even asked for unless patterns are.
    EXPECT_EQ(parameters.lookups, c.patterns ? 14 : 12);
  }
  // Null parameters give an empty list, without even 14 and 15, unlike parameters that merely hold
  // no entry.
  EXPECT_TRUE(QNOfferedOperators(nullptr, true).empty());
}

// The same rules, with the parameters of a built universe in place of the class above.
TEST(PanelListCodes, OperatorsOfAUniverseFile) {
  QNUniverseBuilder b("ops");
  // BETWEEN has an empty SQL text and must drop out, so code 6 is expected in neither list below.
  b.Parameter("EQUAL", "=").Parameter("DIFF", "<>").Parameter("BETWEEN", "").Parameter("MATCH", "LIKE");
  b.Table(1, "T").Class(1, "C").Object({.id = 10, .name = "O", .classId = 1, .select = "@T(T).A"});
  auto universe = b.Build();
  // ASSERT, because the next lines dereference the pointer.
  ASSERT_TRUE(universe);
  // EQUAL, DIFF and MATCH give 0, 1 and 12. The second call, without patterns, loses only the 12.
  EXPECT_EQ(QNOfferedOperators(universe->GetParameters(), true), (Codes{0, 1, 12, 14, 15}));
  EXPECT_EQ(QNOfferedOperators(universe->GetParameters(), false), (Codes{0, 1, 14, 15}));
}

// Each row combines an operator with the flags for optional operands and expects the exact list,
// order included.
TEST(PanelListCodes, OperandsFitTheOperator) {
  const QNOperandChoice none{};
  // Despite its name this leaves hostEntries unset, so the rows that use it expect no 9, 11 or 10.
  const QNOperandChoice all{.listOfValues = true, .subQueries = true, .wizard = true};
  const QNOperandChoice host{.hostEntries = true};
  const QNOperandChoice allAndHost{.listOfValues = true, .subQueries = true, .wizard = true, .hostEntries = true};
  struct Case {
    int32_t op;
    QNOperandChoice choice;
    Codes expected;
  };
  // With no flag set, EQUAL takes 0, 2, 3 and 4. The list of values adds 1, the wizard 8, and the
  // host entries 9, 11 and 10 in that order. Sub-queries add 7 for EQUAL, but both 6 and 7 for
  // less-or-equal. The pattern operators, Except and Both drop 4 and take neither sub-query nor
  // wizard. The null tests and the unknown codes 16 and -1 take nothing, whatever the flags.
  const Case cases[] = {
      {kQNListOperatorEqual, none, {0, 2, 3, 4}},
      {kQNListOperatorEqual, all, {0, 1, 2, 3, 4, 7, 8}},
      {kQNListOperatorDifferent, all, {0, 1, 2, 3, 4, 6, 7, 8}},
      {kQNListOperatorLessOrEqual, {.subQueries = true}, {0, 2, 3, 4, 6, 7}},
      {kQNListOperatorGreater, {.wizard = true}, {0, 2, 3, 4, 8}},
      // Two bounds: no sub-query and no wizard, whatever is allowed.
      {kQNListOperatorBetween, all, {0, 1, 2, 3, 4}},
      {kQNListOperatorNotBetween, none, {0, 2, 3, 4}},
      {kQNListOperatorInList, all, {0, 1, 2, 3, 4, 5, 8}},
      {kQNListOperatorNotInList, {.listOfValues = true}, {0, 1, 2, 3, 4}},
      {kQNListOperatorMatch, all, {0, 1, 2, 3}},
      {kQNListOperatorExcept, none, {0, 2, 3}},
      {kQNListOperatorBoth, all, {0, 1, 2, 3}},
      {kQNListOperatorIsNull, all, {}},
      {kQNListOperatorIsNotNull, allAndHost, {}},
      {16, allAndHost, {}},
      {-1, all, {}},
      // The host entries come last, after every other entry of the row.
      {kQNListOperatorEqual, host, {0, 2, 3, 4, 9, 11, 10}},
      {kQNListOperatorInList, allAndHost, {0, 1, 2, 3, 4, 5, 8, 9, 11, 10}},
      {kQNListOperatorBetween, allAndHost, {0, 1, 2, 3, 4, 9, 11, 10}},
      {kQNListOperatorNotMatch, host, {0, 2, 3, 9, 11, 10}},
  };
  for (const Case& c : cases) {
    // The rows have no names, so the trace gives the operator code. Several rows share an
    // operator; the expected list in the failure message tells them apart.
    SCOPED_TRACE("operator " + std::to_string(c.op));
    EXPECT_EQ(QNOfferedOperands(c.op, c.choice), c.expected);
  }
}

TEST(PanelListCodes, LabelsAndPatternTypes) {
  EXPECT_EQ(QNOperatorLabelText(kQNListOperatorEqual), 25025);
  // Six above the text of EQUAL, just as the code of BETWEEN is six above that of EQUAL.
  EXPECT_EQ(QNOperatorLabelText(kQNListOperatorBetween), 25031);
  EXPECT_EQ(QNOperatorLabelText(kQNListOperatorExcept), 25040);
  // A code past the last operator has no label, which is answered with 0; the "none" code gets the
  // same answer.
  EXPECT_EQ(QNOperatorLabelText(16), 0);
  EXPECT_EQ(QNOperatorLabelText(kQNListOperatorNone), 0);
  // Operand labels leave gaps, so a text number cannot be computed from the code: 0 gives 25001
  // but 1 gives 25004. The pairs stand in order of their texts, which places 11 before 10, as in
  // the operand lists above.
  const std::pair<int32_t, int32_t> operands[] = {{0, 25001}, {1, 25004}, {2, 25007},  {3, 25008},
                                                  {4, 25010}, {5, 25012}, {6, 25013},  {7, 25014},
                                                  {8, 25015}, {9, 25021}, {11, 25022}, {10, 25023}};
  // Prints the code on failure, since the loop would otherwise not tell which pair was wrong.
  for (const auto& [code, text] : operands) EXPECT_EQ(QNOperandLabelText(code), text) << code;
  EXPECT_EQ(QNOperandLabelText(kQNListOperandNone), 0);
  // Patterns are offered for character and long-text objects only.
  const std::pair<int32_t, bool> types[] = {{1, false}, {2, true}, {3, false}, {4, false}, {5, true}};
  // Of the five types tried, 2 and 5 alone get the pattern operators; the type is printed on
  // failure.
  for (const auto& [type, offered] : types) EXPECT_EQ(QNOffersPatternOperators(type), offered) << type;
}

}  // namespace
