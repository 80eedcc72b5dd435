// Operator texts, operand values and the layout of condition lists.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace stmtforge_test;

namespace {

// Compares the SQL text written for operand values, operators and condition lists with fixed
// strings. The helpers supply the input, a single condition line and a small universe, and each
// test hands it straight to one method of a _QNSqlGenerator, with no query or select tree behind
// it. A refusal shows as a return of 0 plus a code from GetLastError.
QNGenConditionLine L(int16_t level, int32_t link, const char* text, const char* restriction = "") {
  QNGenConditionLine line;
  line.level = level;
  line.link = link;
  line.text = text;
  line.restriction = restriction;
  return line;
}

std::unique_ptr<QNFileUniverse> ClauseUniverse() {
  QNUniverseBuilder b("u");
  BaseTables(b);
  // Operand rows of type 3 name this object by id: the value "200" comes out as its select text
  // with the table filled in, sum(A.amount).
  b.Object({.id = 200, .name = "Amount", .classId = 100, .select = "sum(@T(A).amount)", .dataType = 1,
            .qualification = 2});
  b.Parameter("MATCH", "");
  return BuildOrFail(b);
}

TEST(Operands, ValuesBecomeSafeSqlOrAnError) {
  struct {
    int32_t dataType, operandType;
    // Text doubles its inner quotes, so O'Brien becomes 'O''Brien'. A number must parse to its end
    // once blanks are trimmed: " 42 " gives 42, but "1e" and "1 OR 1=1" are refused.
    const char* value;
    const char* expected;  // null: refused
    int16_t error;
  } cases[] = {
      {2, 1, "O'Brien", "'O''Brien'", 0},
      {5, 1, "x'); DROP TABLE A; --", "'x''); DROP TABLE A; --'", 0},
      {1, 1, " 42 ", "42", 0},
      {1, 1, "-3.5e2", "-3.5e2", 0},
      {1, 1, "1 OR 1=1", nullptr, kQNGenMissingPart},
      {1, 1, "", nullptr, kQNGenMissingPart},
      {1, 1, "1e", nullptr, kQNGenMissingPart},
      {3, 1, "2024-01-31", "'2024-01-31'", 0},
      {3, 1, "2024-01-31' OR '1'='1", "'2024-01-31'' OR ''1''=''1'", 0},
      {4, 1, "anything", nullptr, kQNGenMissingPart},
      {2, 2, "Which city's name?", "@variable('Which city''s name?')", 0},
      {1, 15, "Codes", "@variable('Codes')", 0},
      {1, 3, "200", "sum(A.amount)", 0},
      {1, 3, "999", nullptr, kQNGenMissingObject},
      {1, 3, "200 x", nullptr, kQNGenMissingObject},
      {1, 5, "", "ALL ", 0},
      {1, 6, "", "ANY ", 0},
  };
  auto u = ClauseUniverse();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A new generator per row keeps the error code of a refused row from being read as the result
    // of the next.
    _QNSqlGenerator g(u.get());
    QNString out;
    const int ok = g.GenerateOperand(c.dataType, c.operandType, c.value, out);
    EXPECT_EQ(g.GetLastError(), c.error);
    if (c.expected != nullptr) {
      EXPECT_EQ(ok, 1);
      EXPECT_EQ(out, c.expected);
    } else {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(out, "");
    }
  }
}

TEST(Operands, OperatorTextsComeFromTheParameters) {
  auto u = ClauseUniverse();
  _QNSqlGenerator g(u.get());
  QNString out;
  ASSERT_EQ(g.GetOperatorSQL(10, out), 1);
  EXPECT_EQ(out, "NOT IN");
  ASSERT_EQ(g.GetOperatorSQL(8, out), 1);
  EXPECT_EQ(out, "BETWEEN");
  EXPECT_EQ(g.GetOperatorSQL(13, out), 0);  // offered with an empty text: not offered
  EXPECT_EQ(g.GetLastError(), kQNGenMissingOperator);
  // A second generator, because g already holds this same error code from operator 13 and would
  // hide a missing report.
  _QNSqlGenerator h(u.get());
  EXPECT_EQ(h.GetOperatorSQL(15, out), 0);
  EXPECT_EQ(h.GetLastError(), kQNGenMissingOperator);
}

TEST(ConditionLists, BracketsFollowLevelsAndAlwaysBalance) {
  struct Case {
    const char* name;
    // A bracket opens before a line whose successor is deeper and closes when the level falls
    // again. Levels 0, 1, 0 for X, Y, Z give (X OR Y) AND Z; link 2 writes AND, link 3 OR.
    std::vector<QNGenConditionLine> lines;
    const char* before;
    const char* expected;
  };
  const Case cases[] = {
      {"one condition with its restriction",
       {L(0, 1, "A.x = 1", "A.live = 1")},
       "",
       "WHERE\r\n  ( \r\n  A.x = 1\r\n  AND  (A.live = 1)\r\n  )\r\n"},
      {"X, then Y one level down under OR, then Z",
       {L(0, 1, "X"), L(1, 3, "Y"), L(0, 2, "Z")},
       "",
       "WHERE\r\n  ( \r\n  (X\r\n  OR   Y)\r\n  AND  Z\r\n  )\r\n"},
      {"appended after join conditions",
       {L(0, 1, "X"), L(0, 3, "Y")},
       "WHERE\r\n  ( A.k = B.k  )\r\n",
       "WHERE\r\n  ( A.k = B.k  )\r\n  AND  (\r\n  X\r\n  OR   Y\r\n  )\r\n"},
      {"a restriction stays inside its condition's group",
       {L(0, 1, "X"),
        L(1, 3, "Y", "B.live = 1"),
        L(0, 2, "Z")},
       "",
       "WHERE\r\n  ( \r\n  (X\r\n  OR   Y\r\n  AND  (B.live = 1))\r\n  AND  Z\r\n  )\r\n"},
      {"levels that fall below where they started close only what is open",
       {L(3, 1, "X"), L(0, 2, "Y"), L(1, 3, "Z")},
       "",
       "WHERE\r\n  ( \r\n  X\r\n  AND  (Y\r\n  OR   Z)\r\n  )\r\n"},
  };
  auto u = ClauseUniverse();
  _QNSqlGenerator g(u.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNString clause = c.before;
    g.WriteConditionLines(c.lines, "WHERE", clause);
    EXPECT_EQ(clause, c.expected);
    int balance = 0;
    // The sum would miss brackets in the wrong order; the exact comparison above covers that.
    for (char ch : clause.view()) balance += ch == '(' ? 1 : ch == ')' ? -1 : 0;
    EXPECT_EQ(balance, 0);
  }
}

}  // namespace
