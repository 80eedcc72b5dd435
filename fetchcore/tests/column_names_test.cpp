// The column names the engine gives the owner: every name of a result set
// cleaned and distinct from every other, whatever names the driver reports.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "column_names.h"

namespace {

struct NamesCase {
  const char* what;
  std::vector<const char*> given;
  std::vector<const char*> expected;
};

std::vector<std::string> Unique(const std::vector<const char*>& given) {
  std::vector<QNString> in;
  for (const char* n : given) in.emplace_back(n);
  std::vector<std::string> out;
  for (const QNString& n : QNDAUniqueColumnNames(in)) out.push_back(n.str());
  return out;
}

}  // namespace

TEST(FetchColumnNames, EveryNameOfAResultSetIsDistinct) {
  const NamesCase cases[] = {
      {"no duplicates", {"A", "B", "C"}, {"A", "B", "C"}},
      {"a group, numbered in column order", {"A", "B", "A"}, {"A#1", "B", "A#2"}},
      // The numbered name a group would take is a column of its own, later in the list.
      {"a later column holds the first number", {"A", "A", "A#1"}, {"A#2", "A#3", "A#1"}},
      {"an earlier column holds the first number", {"A#1", "A", "A"}, {"A#1", "A#2", "A#3"}},
      {"the numbers of two groups meet", {"A#1", "A", "A", "A#1"}, {"A#1#1", "A#1", "A#2", "A#1#2"}},
      {"a group of equal numbered names", {"A#2", "A", "A", "A", "A#2"}, {"A#2#1", "A#1", "A#2", "A#3", "A#2#2"}},
      {"equal once cleaned", {"(A)", "A", "A#1"}, {"A#2", "A#3", "A#1"}},
      {"empty names become numbered stand-ins", {"", "()", "Column 1"}, {"Column 1#1", "Column 2", "Column 1#2"}},
      {"no names", {}, {}},
  };
  for (const NamesCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> got = Unique(c.given);
    EXPECT_EQ(got, std::vector<std::string>(c.expected.begin(), c.expected.end()));
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size()) << "two columns share a name";
  }
}

TEST(FetchColumnNames, ManyEqualNamesStayDistinct) {
  // Every column a number of the group, some of them also present as names.
  std::vector<const char*> given(200, "X");
  given[10] = "X#1";
  given[50] = "X#7";
  given[199] = "X#150";
  const std::vector<std::string> got = Unique(given);
  ASSERT_EQ(got.size(), given.size());
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size());
  EXPECT_EQ(got[0], "X#2");
  EXPECT_EQ(got[10], "X#1");
  EXPECT_EQ(got[199], "X#150");
}
