// Prompt variables: listing, answers, quoted substitution, snapshots.
#include <gtest/gtest.h>

#include "valuekit/variables.h"

TEST(ValuekitVariables, PromptsAreListedOnceAndSubstitutedQuoted) {
  QNVKVariables vars;
  const QNString sql = "SELECT a FROM t WHERE c IN (@variable('Which city?')) AND d = @Variable ( 'Who''s there?' )"
                       " AND e = '@variable(''not a prompt'')' AND f IN (@variable('Which city?'))";
  std::vector<QNString> found;
  ASSERT_TRUE(vars.ListPrompts(sql, &found).IsSuccess());
  EXPECT_EQ(found, (std::vector<QNString>{"Which city?", "Who's there?"}));
  EXPECT_EQ(vars.PromptCount(), 2u);
  QNString text = sql;
  EXPECT_EQ(vars.Substitute(text).Code(), kQNVKPromptsUnanswered);
  EXPECT_EQ(text, sql);
  EXPECT_EQ(vars.ObtainAnswers().Code(), kQNVKPromptsUnanswered);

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
