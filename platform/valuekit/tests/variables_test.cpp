// Prompt variables: listing, answers, quoted substitution, snapshots.
#include <gtest/gtest.h>

#include "valuekit/variables.h"

// Exercises QNVKVariables through its public calls, without a database. The path is the same
// throughout: ListPrompts collects the @variable('...') prompts of a text, SetAnswer gives each a
// list of values, and Substitute rewrites the text in place with those values as quoted literals.
// Listing must come before answering, and answering before substitution. The later tests cover
// refused input, state shared between a parent and its child, and the parentheses added after IN.
TEST(ValuekitVariables, PromptsAreListedOnceAndSubstitutedQuoted) {
  QNVKVariables vars;
  // The doubled quote in 'Who''s there?' is undone when listed, giving Who's there?, while the
  // @variable inside the string literal compared with e stays plain text.
  const QNString sql = "SELECT a FROM t WHERE c IN (@variable('Which city?')) AND d = @Variable ( 'Who''s there?' )"
                       " AND e = '@variable(''not a prompt'')' AND f IN (@variable('Which city?'))";
  std::vector<QNString> found;
  ASSERT_TRUE(vars.ListPrompts(sql, &found).IsSuccess());
  EXPECT_EQ(found, (std::vector<QNString>{"Which city?", "Who's there?"}));
  EXPECT_EQ(vars.PromptCount(), 2u);
  QNString text = sql;
  EXPECT_EQ(vars.Substitute(text).Code(), kQNVKPromptsUnanswered);
  // A refused substitution must leave the text as it was, because the same string is substituted
  // again below.
  EXPECT_EQ(text, sql);
  EXPECT_EQ(vars.ObtainAnswers().Code(), kQNVKPromptsUnanswered);

  // The second value tries to end its literal early; doubling its quotes gives 'O''Hara''); DROP
  // TABLE t; --', which remains one literal.
  ASSERT_TRUE(vars.SetAnswer("Which city?", {"Lyon", "O'Hara'); DROP TABLE t; --"}).IsSuccess());
  ASSERT_TRUE(vars.SetAnswer("Who's there?", {"me"}).IsSuccess());
  EXPECT_TRUE(vars.ObtainAnswers().IsSuccess());
  ASSERT_TRUE(vars.Substitute(text).IsSuccess());
  EXPECT_EQ(text.str(),
            "SELECT a FROM t WHERE c IN ('Lyon','O''Hara''); DROP TABLE t; --') AND d = 'me'"
            " AND e = '@variable(''not a prompt'')' AND f IN ('Lyon','O''Hara''); DROP TABLE t; --')");
  QNString answer;
  ASSERT_TRUE(vars.GetAnswerText("Which city?", answer).IsSuccess());
  EXPECT_EQ(answer.str(), "Lyon;O'Hara'); DROP TABLE t; --");
}

TEST(ValuekitVariables, BadPromptsAndAnswersAreRefused) {
  QNVKVariables vars;
  EXPECT_EQ(vars.ListPrompts("x = @variable(Who)").Code(), kQNVKBadPromptSyntax);
  EXPECT_EQ(vars.ListPrompts("x = @variable('Who'").Code(), kQNVKBadPromptSyntax);
  ASSERT_TRUE(vars.ListPrompts("x = @variable('Who')").IsSuccess());
  // The explicit length 3 keeps the zero byte, at which a plain literal would end.
  EXPECT_EQ(vars.SetAnswer("Who", {QNString(std::string("a\0b", 3))}).Code(), kQNVKBadAnswer);
  EXPECT_TRUE(vars.SetAnswer("Nobody", {"x"}).IsFailure());
}

TEST(ValuekitVariables, ChildrenShareTheParentsPromptsAndSnapshotsRestore) {
  QNVKVariables parent;
  QNVKVariables child(&parent);
  ASSERT_TRUE(child.ListPrompts("@variable('P1')").IsSuccess());
  EXPECT_EQ(parent.PromptCount(), 1u);
  auto snap = child.Snapshot();
  ASSERT_TRUE(child.ListPrompts("@variable('P2')").IsSuccess());
  ASSERT_TRUE(child.SetAnswer("P1", {"v"}).IsSuccess());
  // Restoring through the child also rewinds the parent: P2 disappears and P1 loses the answer set
  // after the snapshot.
  child.Restore(snap);
  EXPECT_EQ(parent.Names(), (std::vector<QNString>{"P1"}));
  EXPECT_FALSE(parent.Find("P1")->answered);
  child.AnswerEmptyWhereUnanswered();
  QNString sql = "@variable('P1')";
  ASSERT_TRUE(child.Substitute(sql).IsSuccess());
  EXPECT_EQ(sql.str(), "''");
  child.ResetAnswers();
  EXPECT_TRUE(child.ObtainAnswers().IsFailure());
}

TEST(ValuekitVariables, APromptRightAfterInBecomesAParenthesisedList) {
  struct Case {
    const char* sql;
    std::vector<QNString> answer;
    const char* expected;
  };
  // MIN and JOIN end in the letters IN, so they show that only the whole keyword adds parentheses.
  const Case cases[] = {
      {"c  IN  @variable('Q')", {"a", "b"}, "c  IN  ('a','b')"},
      {"c IN @variable('Q')", {"a"}, "c IN ('a')"},
      {"c NOT IN\r\n  @variable('Q')", {"a", "b"}, "c NOT IN\r\n  ('a','b')"},
      {"c in @variable('Q')", {"x'y"}, "c in ('x''y')"},
      {"c IN @variable('Q')", {}, "c IN ('')"},
      // Already in parentheses, or not after the keyword: the values as they are.
      {"c IN (@variable('Q'))", {"a", "b"}, "c IN ('a','b')"},
      {"c = @variable('Q')", {"a"}, "c = 'a'"},
      {"c = MIN @variable('Q')", {"a"}, "c = MIN 'a'"},
      {"c = JOIN @variable('Q')", {"a"}, "c = JOIN 'a'"},
      {"@variable('Q')", {"a", "b"}, "'a','b'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    QNVKVariables vars;
    ASSERT_TRUE(vars.ListPrompts(c.sql).IsSuccess());
    ASSERT_TRUE(vars.SetAnswer("Q", c.answer).IsSuccess());
    QNString sql = c.sql;
    ASSERT_TRUE(vars.Substitute(sql).IsSuccess());
    EXPECT_EQ(sql.str(), c.expected);
  }
}
