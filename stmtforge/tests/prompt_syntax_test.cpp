// Prompt conversion of user SQL.
#include <gtest/gtest.h>

#include "stmtforge/sql_generator.h"

namespace {

// Table of inputs and expected texts for ConvertPromptSyntax: a bracketed prompt becomes an
// @variable call holding its question, with quotes doubled. The question is the last of up to
// three semicolon-separated parts, so [a;b;c;d], having four, gives an empty one.
TEST(PromptSyntax, Conversions) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"WHERE c = [Which city?]", "WHERE c = @variable('Which city?')"},
      {"WHERE c = ([Which city?])", "WHERE c = @variable('Which city?')"},
      {"WHERE c = [a;b;c;d]", "WHERE c = @variable('')"},
      {"WHERE c = [cls;Which one?]", "WHERE c = @variable('Which one?')"},
      {"WHERE c = [cls;obj;   Which one?]", "WHERE c = @variable('Which one?')"},
      {"WHERE c = [Customer's city]", "WHERE c = @variable('Customer''s city')"},
      {"[a] AND [b]", "@variable('a') AND @variable('b')"},
      {"x IN (1,'\xB3',2)\r\n;", "x IN (1,2)"},
      // Brackets that do not pair up stay as they are, and the loop ends.
      {"a ] b [ c", "a ] b [ c"},
      {"a ] b [c] d [", "a ] b @variable('c') d ["},
      {"[[x]", "@variable('[x')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // The conversion rewrites its argument in place, so each case starts from a new QNString.
    QNString sql = c.in;
    _QNSqlGenerator::ConvertPromptSyntax(sql);
    EXPECT_EQ(sql, c.out);
  }
}

}  // namespace
