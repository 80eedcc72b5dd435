// Containers: the out-of-range answers callers rely on.
#include "groundlib/collections.h"

#include <gtest/gtest.h>

namespace {

TEST(PtrList, OutOfRangeAnswersNull) {
  int a = 1, b = 2, c = 3;
  QNPtrList<int> list;
  EXPECT_EQ(list.At(0), nullptr);
  list.Append(&a);
  list.Append(&c);
  list.Insert(1, &b);
  // The list is now a, b, c, a, which the checks below depend on.
  list.Insert(99, &a);  // clamped to the end
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(*list.At(1), 2);
  EXPECT_EQ(list.At(-1), nullptr);
  EXPECT_EQ(list.At(4), nullptr);
  EXPECT_EQ(list.RemoveAt(7), nullptr);
  EXPECT_TRUE(list.Remove(&a));  // the first occurrence
  // Removing the first a leaves b, c, a, so the remaining one is at index 2.
  EXPECT_EQ(list.IndexOf(&a), 2);
  EXPECT_FALSE(list.Remove(nullptr));
}

TEST(StringMapAndList, FindAndRemove) {
  QNStringMap<int> m;
  m.Set("DAC1#0", 1);
  // Setting an existing key replaces its value, so the count stays at 1.
  m.Set("DAC1#0", 2);
  EXPECT_EQ(m.Count(), 1);
  ASSERT_NE(m.Find("DAC1#0"), nullptr);
  EXPECT_EQ(*m.Find("DAC1#0"), 2);
  EXPECT_EQ(m.Find("dac1#0"), nullptr);  // keys are case-sensitive
  EXPECT_FALSE(m.Remove("x"));
  QNStringList l{"Year", "Quarter"};
  EXPECT_EQ(l.IndexOfNoCase("QUARTER"), 1);
  EXPECT_EQ(l.IndexOf("QUARTER"), -1);
}

// Before a value is set the answer is null, not a default int. Removing must drop the entry
// itself, which the count of 0 shows.
TEST(ProcessMap, KeepsOneValuePerProcess) {
  QNProcessMap<int> m;
  EXPECT_EQ(m.Current(), nullptr);
  m.SetCurrent(5);
  ASSERT_NE(m.Current(), nullptr);
  EXPECT_EQ(*m.Current(), 5);
  EXPECT_TRUE(m.RemoveCurrent());
  EXPECT_EQ(m.Count(), 0);
}

}  // namespace
