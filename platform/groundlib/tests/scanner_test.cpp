// The prototype scanner.
#include "groundlib/scanner.h"

#include <gtest/gtest.h>

namespace {

// Without a "(" the second field has no end, so "number Name without paren" stops at one field and
// leaves the name empty.
TEST(Scanner, ReadsPrototypes) {
  struct Case { const char* input; int filled; const char* a; const char* b; const char* c; };
  const Case cases[] = {
      {"number Twice(number x, number y)", 3, "number", "Twice", "number x, number y)"},
      {"  string   Trim  ( string s )", 3, "string", "Trim", "string s )"},
      {"number NoArgs()", 3, "number", "NoArgs", ")"},
      {"number", 1, "number", "", ""},
      {"number Name without paren", 1, "number", "", ""},
      {"", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    QNString a, b, rest;
    // The last field has no literal after it and takes the rest, closing parenthesis included.
    EXPECT_EQ(QNScan(c.input, "%b %b(%b", {&a, &b, &rest}), c.filled);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(rest, c.c);
  }
}

}  // namespace
