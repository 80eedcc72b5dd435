// Engine-text parser and the name rule.
#include <gtest/gtest.h>

#include "valuekit/names.h"
#include "valuekit/parser.h"

// Runs the engine-text parser over one call whose arguments mix names, paths, strings, a number, a
// placeholder and indexed paths, then over malformed texts that must give a syntax error, no tree
// and a reason. The name rule is the other half: characters with a meaning in the engine text,
// such as commas, brackets and quotes, are refused inside a name, so that a name can stand in a
// formula without quoting.
TEST(ValuekitParser, ReadsCallsPathsStringsNumbersAndPlaceholders) {
  std::unique_ptr<QNVKNode> n;
  ASSERT_TRUE(QNVKParse(" SORT( #DP#1DAC1#0 ,'A', #DP#1DAC1#0/R.Country Name , \"x\"\"y\", -1.5e2, $CONST3$, T/c[], T/c[2])", n).IsSuccess());
  ASSERT_EQ(n->kind, QNVKNode::Kind::Call);
  EXPECT_EQ(n->text, "SORT");
  ASSERT_EQ(n->args.size(), 8u);
  EXPECT_EQ(n->args[0]->kind, QNVKNode::Kind::Name);
  EXPECT_EQ(n->args[0]->text, "#DP#1DAC1#0");
  EXPECT_EQ(n->args[1]->kind, QNVKNode::Kind::String);
  EXPECT_EQ(n->args[1]->text, "A");
  EXPECT_EQ(n->args[2]->kind, QNVKNode::Kind::Path);
  EXPECT_EQ(n->args[2]->table, "#DP#1DAC1#0");
  // The path splits at the slash. The blanks around it are dropped, while the one inside
  // "R.Country Name" stays.
  EXPECT_EQ(n->args[2]->column, "R.Country Name");
  // A doubled quote inside a quoted string stands for one quote.
  EXPECT_EQ(n->args[3]->text, "x\"y");
  EXPECT_EQ(n->args[4]->kind, QNVKNode::Kind::Number);
  EXPECT_DOUBLE_EQ(n->args[4]->number, -150);
  EXPECT_EQ(n->args[5]->kind, QNVKNode::Kind::Placeholder);
  EXPECT_EQ(n->args[5]->text, "CONST3");
  EXPECT_EQ(n->args[6]->index, QNVKNode::Index::Current);
  ASSERT_EQ(n->args[7]->index, QNVKNode::Index::Expression);
  EXPECT_EQ(n->args[7]->args[0]->number, 2);
  std::vector<QNString> tables;
  QNVKCollectTableNames(*n, tables);
  // Both tables occur twice in the text, but each is listed once, in order of first appearance.
  EXPECT_EQ(tables, (std::vector<QNString>{"#DP#1DAC1#0", "T"}));
}

TEST(ValuekitParser, RefusesMalformedTexts) {
  const char* bad[] = {"", "F(", "F(a,", "F(a b", "T/", "'open", "$open", "F(a))", "T/c[", "F(,)", ")"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::unique_ptr<QNVKNode> n;
    QNString why;
    const QNSuccess s = QNVKParse(text, n, &why);
    EXPECT_EQ(s.Code(), kQNVKSyntaxError);
    EXPECT_EQ(n, nullptr);
    EXPECT_FALSE(why.IsEmpty());
  }
  // Deep nesting is refused, not followed until the stack ends.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "F(";
  std::unique_ptr<QNVKNode> n;
  EXPECT_TRUE(QNVKParse(deep, n).IsFailure());
}

TEST(ValuekitNames, SyntaxCharactersAreRefused) {
  // Hash, dot, hyphen, underscore and an inner blank are allowed.
  const char* good[] = {"DAC1#0", "#DP#1DAC1#1.Country", "__f12", "R.Sales Revenue", "a.b-c"};
  for (const char* n : good) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(QNVKCheckName(n).IsSuccess());
  }
  const char* bad[] = {"", "a,b", "f(x", "x)", "T/c", "a[0]", "b]", "it's", "say\"hi\"", "$CONST1$", " lead",
                       "trail ", "tab\there"};
  for (const char* n : bad) {
    SCOPED_TRACE(n);
    EXPECT_EQ(QNVKCheckName(n).Code(), kQNVKBadName);
  }
}
