// Tests of resource strings by number and the substitution of their fields.
#include "utilkit/restext.h"

#include <gtest/gtest.h>

#include "textpool/textpool.h"

namespace {

TEST(ResourceString, MissingNumberAnswersPlaceholderAndNotFound) {
  bool found = true;
  EXPECT_EQ(QNResourceString(65535 - 7, found), "[text 65528]");
  EXPECT_FALSE(found);
  QNString out = "old";
  EXPECT_FALSE(QNLoadResourceString(65528, out));
  EXPECT_EQ(out, "[text 65528]");
}

TEST(ResourceString, FoundNumberAnswersTheTable) {
  // The table holds the texts of the libraries built, so the number is
  // looked up rather than named: a build of a few layers has few texts.
  constexpr int32_t kLargestNumber = 65535;
  int32_t number = 0;
  for (int32_t n = 1; n <= kLargestNumber && number == 0; ++n)
    if (QNTextPool::Contains(n)) number = n;
  if (number == 0) GTEST_SKIP() << "no library of this build declares texts";
  bool found = false;
  QNString text = QNResourceString(number, found);
  ASSERT_TRUE(found);
  bool poolFound = false;
  EXPECT_EQ(text.view(), QNTextPool::Find(number, poolFound));
  EXPECT_TRUE(poolFound);
}

TEST(ResourceString, SubstitutesFieldsSafely) {
  struct Case {
    const char* text;
    std::vector<QNString> args;
    const char* expected;
  };
  const Case cases[] = {
      {.text = "Error: %s", .args = {"boom"}, .expected = "Error: boom"},
      {.text = "%b rows in %d s", .args = {"12", "3"}, .expected = "12 rows in 3 s"},
      {.text = "%ld and %5u and %-3s", .args = {"1", "2", "x"}, .expected = "1 and 2 and x"},
      {.text = "100%% done", .args = {}, .expected = "100% done"},
      {.text = "missing %s here", .args = {}, .expected = "missing  here"},
      {.text = "extra", .args = {"dropped"}, .expected = "extra"},
      {.text = "odd %q and %", .args = {"a"}, .expected = "odd %q and %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(QNSubstituteFields(c.text, c.args), c.expected);
  }
}

TEST(ResourceString, FormatConvertsEveryArgumentToText) {
  EXPECT_EQ(QNResourceFormat(65528, 1, "x"), "[text 65528]");
  const QNString args[] = {QNString("42"), QNString("name")};
  EXPECT_EQ(QNSubstituteFields("%d %s", args), "42 name");
  // A text that expects a string where an integer is given stays safe.
  const std::array<QNString, 1> converted{qn_detail::ResArg(7)};
  EXPECT_EQ(QNSubstituteFields("%s", converted), "7");
}

}  // namespace
