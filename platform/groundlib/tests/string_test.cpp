// QNString: the operations whose edge cases matter to callers.
#include "groundlib/qnstring.h"

#include <gtest/gtest.h>

namespace {

// Exercises QNString where a result is least obvious: comparing and searching without regard to
// case, cutting on UTF-8 boundaries, converting to and from numbers, formatting, and replacing,
// trimming and slicing. Each test builds its own strings and shares no state with the others. The
// two with many inputs run a table of cases and put the case into the failure trace.
TEST(QNString, CaseInsensitiveComparisonFoldsAsciiOnly) {
  EXPECT_EQ(QNString("Customer").CompareNoCase("CUSTOMER"), 0);
  EXPECT_LT(QNString("abc").CompareNoCase("ABD"), 0);
  EXPECT_GT(QNString("abcd").CompareNoCase("ABC"), 0);
  // Non-ASCII letters are compared as bytes: É and é differ.
  EXPECT_NE(QNString("\xC3\x89").CompareNoCase("\xC3\xA9"), 0);
  EXPECT_EQ(QNString("SELECT a FROM t").FindNoCase("from"), 9u);
  EXPECT_EQ(QNString("x").FindNoCase("xy"), QNString::npos);
}

TEST(QNString, CutNeverSplitsAUtf8Sequence) {
  // The literal is broken before b and c because a hex escape swallows the hex digits that follow
  // it. The characters end at bytes 1, 3, 4, 7 and 8, so a limit of 6 falls inside the euro sign
  // and gives the first 4 bytes.
  const QNString s("a\xC3\xA9" "b\xE2\x82\xAC" "c");  // a é b € c
  struct Case { size_t max; const char* want; };
  const Case cases[] = {
      {0, ""}, {1, "a"}, {2, "a"}, {3, "a\xC3\xA9"}, {4, "a\xC3\xA9" "b"},
      {5, "a\xC3\xA9" "b"}, {6, "a\xC3\xA9" "b"}, {7, "a\xC3\xA9" "b\xE2\x82\xAC"}, {100, s.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    EXPECT_EQ(s.CutUtf8(c.max), c.want);
  }
}

TEST(QNString, DecimalConversionRefusesWhatIsNotANumber) {
  struct Case { const char* text; bool ok; int64_t value; };
  const Case cases[] = {
      {"42", true, 42}, {"  -7 ", true, -7}, {"+5", true, 5}, {"", false, 0}, {"12a", false, 0},
      {"9223372036854775808", false, 0}, {"1.5", false, 0}, {"-", false, 0}, {"+-5", false, 0}, {"+", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t v = 0;
    EXPECT_EQ(QNString(c.text).ToLong(v), c.ok);
    // The value is compared only after a success, so the table's 0 for refused texts is just a
    // filler.
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
  int32_t i = 0;
  // 3000000000 fits 64 bits but exceeds the 32-bit maximum of 2147483647, so it must be refused,
  // not wrapped.
  EXPECT_FALSE(QNString("3000000000").ToInt(i));
  double d = 0;
  EXPECT_TRUE(QNString(" 2.5e3").ToDouble(d));
  EXPECT_EQ(d, 2500.0);
  EXPECT_FALSE(QNString("inf").ToDouble(d));
  EXPECT_FALSE(QNString("1,5").ToDouble(d));
  EXPECT_EQ(QNString::FromDouble(0.1), "0.1");
  EXPECT_EQ(QNString::FromLong(-12), "-12");
}

TEST(QNString, FormatTakesTextForPercentB) {
  QNString name("ORDERS");
  EXPECT_EQ(QNString::Format("%b.%b = %d", name, std::string("ID"), 7), "ORDERS.ID = 7");
  EXPECT_EQ(QNString::Format("100%% %%b %b", "x"), "100% %b x");
  // 2.25 is exact in binary, so one decimal is a tie that goes to the even digit, 2.2, padded to
  // width 5.
  EXPECT_EQ(QNString::Format("[%5.1f|%-3b]", 2.25, QNString("a")), "[  2.2|a  ]");
  EXPECT_EQ(QNString::Format("no args"), "no args");
}

TEST(QNString, ReplaceTrimAndCase) {
  QNString s("a--b--c");
  EXPECT_EQ(s.Replace("--", "-"), 2u);
  EXPECT_EQ(s, "a-b-c");
  EXPECT_EQ(s.Replace("", "x"), 0u);
  QNString t(" \t mixed Case \r\n");
  // Trim changes t itself, as the later Right(4) shows, while Upper leaves t in mixed case.
  EXPECT_EQ(t.Trim(), "mixed Case");
  EXPECT_EQ(t.Upper(), "MIXED CASE");
  EXPECT_EQ(t.Mid(100), "");
  EXPECT_EQ(t.Right(4), "Case");
  EXPECT_EQ(t.Right(100), t);
}

}  // namespace
