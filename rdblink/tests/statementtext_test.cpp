// Statement cleaning, the one-statement keywords and the split of an SQL
// text into statements, with literals, quoted names, comments, sub-queries
// and set operators.
#include "statementtext.h"

#include <gtest/gtest.h>

namespace {

using rdblink::AnalyseStatements;
using rdblink::CleanStatement;
using rdblink::StatementPlan;

// Line ends and semicolons outside literals, quoted names and comments become blanks one for one,
// so the length stays the same: "\r\n" gives two blanks and a final ";" gives one.
TEST(CleanStatement, BlanksSeparatorsOutsideLiteralsAndKeepsCommentEnds) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The doubled quote in 'it''s;' does not end the literal, so its semicolon stays while the one
  // after t is blanked. In the last case the line end inside the block comment stays and the one
  // after it becomes a blank.
  const Case cases[] = {
      {"SELECT a\r\nFROM t;", "SELECT a  FROM t "},
      {"SELECT 'a;b\nc' FROM t", "SELECT 'a;b\nc' FROM t"},
      {"SELECT 'it''s;' FROM t;", "SELECT 'it''s;' FROM t "},
      {"SELECT \"odd;name\" FROM t", "SELECT \"odd;name\" FROM t"},
      // The comment must not swallow the rest of the statement.
      {"SELECT a -- the id;\nFROM t", "SELECT a -- the id;\nFROM t"},
      {"SELECT a -- note\r\nFROM t", "SELECT a -- note\r\nFROM t"},
      {"SELECT /* x;\n y */ a\nFROM t", "SELECT /* x;\n y */ a FROM t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CleanStatement(c.in), c.out);
  }
}

// Letter case does not matter, and an underscore belongs to the word, so CREATE_DATE is not
// CREATE. The position does not matter either: a column named procedure is enough to make the text
// a Procedure.
TEST(AnalyseStatements, OneStatementWordsAreWholeWordsOutsideLiterals) {
  struct Case {
    const char* sql;
    StatementPlan::Kind kind;
  };
  const Case cases[] = {
      {"CREATE PROCEDURE p AS SELECT 1", StatementPlan::Kind::Procedure},
      {"create table x (a int)", StatementPlan::Kind::Procedure},
      {"SELECT procedure FROM t", StatementPlan::Kind::Procedure},
      {"exec sp_who", StatementPlan::Kind::Exec},
      {"SELECT CREATED_ON, CREATE_DATE FROM orders", StatementPlan::Kind::Split},
      {"SELECT 'CREATE' FROM t\nSELECT 2", StatementPlan::Kind::Split},
      {"SELECT a FROM t -- exec later\n", StatementPlan::Kind::Split},
      {"SELECT EXECUTION_TIME FROM runs", StatementPlan::Kind::Split},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(AnalyseStatements(c.sql).kind, c.kind);
  }
}

// A cut needs a SELECT at the start of a line, outside literals, comments and parentheses, and not
// right after a set operator. The line end before the cut stays with the earlier piece.
TEST(AnalyseStatements, CutsBeforeASelectThatBeginsAStatement) {
  struct Case {
    const char* sql;
    std::vector<std::string> pieces;
  };
  // In the MINUS case the second SELECT continues the first, but the third follows a complete
  // query and is cut off, which gives two pieces from three SELECTs. Blanks after UNION do not
  // hide the operator.
  const Case cases[] = {
      {"SELECT a FROM t\r\nSELECT b FROM u", {"SELECT a FROM t\r\n", "SELECT b FROM u"}},
      {"SELECT\ta FROM t\nSELECT\nb FROM u", {"SELECT\ta FROM t\n", "SELECT\nb FROM u"}},
      {"SELECT a FROM t", {"SELECT a FROM t"}},
      // Not at the start of a line, in a literal, in a comment, nested.
      {"SELECT a FROM t  SELECT b", {"SELECT a FROM t  SELECT b"}},
      {"SELECT 'x\nSELECT y' FROM t", {"SELECT 'x\nSELECT y' FROM t"}},
      {"SELECT a /* one\nSELECT b */ FROM t", {"SELECT a /* one\nSELECT b */ FROM t"}},
      {"SELECT a FROM t WHERE x IN (\nSELECT b FROM u)", {"SELECT a FROM t WHERE x IN (\nSELECT b FROM u)"}},
      // A combined query is one statement.
      {"SELECT a FROM t\r\nUNION  \r\nSELECT b FROM u", {"SELECT a FROM t\r\nUNION  \r\nSELECT b FROM u"}},
      {"SELECT a FROM t\nUNION ALL\nSELECT b FROM u", {"SELECT a FROM t\nUNION ALL\nSELECT b FROM u"}},
      {"SELECT a FROM t\nMINUS\nSELECT b FROM u\nSELECT c FROM v",
       {"SELECT a FROM t\nMINUS\nSELECT b FROM u\n", "SELECT c FROM v"}},
      // Leading comments and blank lines make no statement of their own.
      {"-- report\n\nSELECT a FROM t\nSELECT b FROM u", {"SELECT a FROM t\n", "SELECT b FROM u"}},
      {"\n\nSELECT a FROM t\nSELECT b FROM u", {"SELECT a FROM t\n", "SELECT b FROM u"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const StatementPlan plan = AnalyseStatements(c.sql);
    // Split is also the kind of a text with a single SELECT; the plan then holds one piece, the
    // unchanged text.
    EXPECT_EQ(plan.kind, StatementPlan::Kind::Split);
    std::vector<std::string> got;
    for (const QNString& p : plan.pieces) got.push_back(p.str());
    EXPECT_EQ(got, c.pieces);
  }
}

}  // namespace
