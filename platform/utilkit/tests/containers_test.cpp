// Tests of id sets, integer arrays and the owning object array: their
// archive forms, refusals of corrupt streams and ownership.
#include <gtest/gtest.h>

#include "utilkit/intset.h"
#include "utilkit/obarray.h"

namespace {

// Builds streams by hand and compares them with what the containers write, then feeds damaged ones
// back to the readers. The longs made here serve both as expected bytes and as corrupt input, so
// the tests pin the stored layout and not just the round trip. Small item classes stand in for
// real persistent objects, one of them counting its destructions to make ownership visible. Each
// refusal is read into a container that already holds something, which must survive.
std::vector<uint8_t> Longs(std::initializer_list<int32_t> values) {
  QNMemoryStream s;
  QNArchive ar(s, QNArchive::Direction::Store);
  for (int32_t v : values) ar.WriteLong(v);
  return s.Bytes();
}

TEST(IntSet, KeepsEachIdOnceInAscendingOrder) {
  QNIntSet set;
  EXPECT_TRUE(set.Add(7));
  EXPECT_TRUE(set.Add(-3));
  EXPECT_FALSE(set.Add(7));
  EXPECT_TRUE(set.Add(100));
  EXPECT_EQ(set.Count(), 3);
  EXPECT_EQ(set.ToArray(), (QNIntArray{-3, 7, 100}));
  EXPECT_TRUE(set.Remove(7));
  EXPECT_FALSE(set.Remove(7));
  EXPECT_FALSE(set.Contains(7));
  // Sets compare by content, so the order in which the ids are listed does not matter.
  EXPECT_EQ(set, (QNIntSet{100, -3}));
  set.AddAll(QNIntSet{1, 100});
  EXPECT_EQ(set, (QNIntSet{-3, 1, 100}));
}

TEST(IntSet, RoundTripsThroughAnArchive) {
  const QNIntSet stored{5, -1, 40000};
  QNMemoryStream stream;
  {
    QNArchive out(stream, QNArchive::Direction::Store);
    stored.Write(out);
  }
  // The count 3 comes first, then the ids in ascending order and not in the order given above.
  EXPECT_EQ(stream.Bytes(), Longs({3, -1, 5, 40000}));
  stream.Rewind();
  QNArchive in(stream, QNArchive::Direction::Load);
  QNIntSet loaded;
  ASSERT_TRUE(loaded.Read(in));
  EXPECT_EQ(loaded, stored);
}

TEST(IntSet, RefusesCorruptStreamsAndKeepsItsIds) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint16_t code;
  };
  // The first count claims 1000000 ids, or 4000000 bytes, where only 4 follow. The last stream
  // ends after 3 of the 4 bytes of the count itself.
  const Case cases[] = {
      {.name = "count beyond the stream", .bytes = Longs({1000000, 1}), .code = kQNArchiveBadCount},
      {.name = "repeated id", .bytes = Longs({2, 4, 4}), .code = kQNArchiveBadValue},
      {.name = "unordered ids", .bytes = Longs({2, 9, 4}), .code = kQNArchiveBadValue},
      {.name = "truncated", .bytes = {2, 0, 0}, .code = kQNArchiveTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNMemoryStream stream(c.bytes);
    QNArchive in(stream, QNArchive::Direction::Load);
    QNIntSet set{42};
    EXPECT_FALSE(set.Read(in));
    EXPECT_EQ(in.ErrorCode(), c.code);
    EXPECT_EQ(set, QNIntSet{42});
  }
}

TEST(IntArrays, RoundTripInTheirWidths) {
  const QNArray<int32_t> ints{1, -2, 70000};
  const QNArray<int16_t> shorts{-1, 2, 300};
  QNMemoryStream stream;
  {
    QNArchive out(stream, QNArchive::Direction::Store);
    QNWriteIntArray(out, ints);
    QNWriteShortArray(out, shorts);
  }
  // Each array has a 4-byte count; three ints take 12 bytes and three shorts 6, 26 in all.
  EXPECT_EQ(stream.Bytes().size(), 4u + 12u + 4u + 6u);
  stream.Rewind();
  QNArchive in(stream, QNArchive::Direction::Load);
  QNArray<int32_t> ints2;
  QNArray<int16_t> shorts2;
  ASSERT_TRUE(QNReadIntArray(in, ints2));
  ASSERT_TRUE(QNReadShortArray(in, shorts2));
  EXPECT_EQ(ints2, ints);
  EXPECT_EQ(shorts2, shorts);

  // Three ints need 12 bytes but only 4 follow the count, so the read fails and kept holds its 9.
  QNMemoryStream tooMany(Longs({3, 1}));
  QNArchive bad(tooMany, QNArchive::Direction::Load);
  QNArray<int32_t> kept{9};
  EXPECT_FALSE(QNReadIntArray(bad, kept));
  EXPECT_EQ(kept, (QNArray<int32_t>{9}));
}

// A small persistent item for the object array.
class TestItem : public QNObject {
  QN_DECLARE_CLASS(TestItem)

 public:
  TestItem() = default;
  explicit TestItem(int32_t v) : value(v) {}
  ~TestItem() override { ++destroyed; }
  QNObject* Clone() const override { return new TestItem(value); }
  QNSuccess Read(QNArchive& ar) override {
    ar.ReadLong(value);
    return ar.Status();
  }
  QNSuccess Write(QNArchive& ar) const override {
    ar.WriteLong(value);
    return ar.Status();
  }
  int32_t value = 0;
  // Shared by all instances, temporaries and clones included, so a test that checks it must set it
  // to 0 first.
  static inline int destroyed = 0;
};
QN_IMPLEMENT_CLASS(TestItem, QNObject::classQNObject)

// Another class that must not be read into a TestItem array.
class OtherItem : public QNObject {
  QN_DECLARE_CLASS(OtherItem)
};
QN_IMPLEMENT_CLASS(OtherItem, QNObject::classQNObject)

class TestItems : public QNTypedObArray<TestItem> {
  QN_DECLARE_CLASS(TestItems)

 protected:
  // Without this override the clone would not be a TestItems, which the IsKindOf check below
  // relies on.
  QNObArray* CreateEmpty() const override { return new TestItems(); }
};
QN_IMPLEMENT_CLASS(TestItems, QNObArray::classRecord())

TEST(ObArray, OwnsItsItemsUnlessDetached) {
  TestItem::destroyed = 0;
  {
    TestItems items;
    items.Append(std::make_unique<TestItem>(1));
    items.Append(std::make_unique<TestItem>(2));
    items.Insert(0, std::make_unique<TestItem>(0));
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items.At(0)->value, 0);
    EXPECT_EQ(items.At(3), nullptr);
    // The items are now 0, 1, 2, so this destroys the one with value 1 and leaves 0 and 2.
    EXPECT_TRUE(items.RemoveAt(1));
    EXPECT_EQ(TestItem::destroyed, 1);
    std::unique_ptr<TestItem> kept = items.Detach(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->value, 0);
    // Still 1: detaching hands the object over without destroying it.
    EXPECT_EQ(TestItem::destroyed, 1);
    EXPECT_EQ(items.Count(), 1);
  }
  // Leaving the block destroyed the detached item and the one still in the array, which with the
  // removed one makes 3.
  EXPECT_EQ(TestItem::destroyed, 3);
}

TEST(ObArray, RoundTripsByClassAndClonesDeeply) {
  TestItems items;
  for (int32_t v : {10, 20, 30}) items.Append(std::make_unique<TestItem>(v));
  QNMemoryStream stream;
  {
    QNArchive out(stream, QNArchive::Direction::Store);
    // Written as an object, with its class name, which QNReadObjectAs needs to create the array
    // again.
    ASSERT_TRUE(QNWriteObject(out, items).IsSuccess());
  }
  stream.Rewind();
  QNArchive in(stream, QNArchive::Direction::Load);
  std::unique_ptr<TestItems> loaded;
  ASSERT_TRUE(QNReadObjectAs(in, loaded).IsSuccess());
  ASSERT_EQ(loaded->Count(), 3);
  EXPECT_EQ(loaded->At(2)->value, 30);

  std::unique_ptr<QNObject> copy(items.Clone());
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->IsKindOf(&TestItems::classRecord()));
  auto* typed = static_cast<TestItems*>(copy.get());
  ASSERT_EQ(typed->Count(), 3);
  // Different addresses with equal values show that the items were cloned and not shared.
  EXPECT_NE(typed->At(0), items.At(0));
  EXPECT_EQ(typed->At(1)->value, 20);
}

TEST(ObArray, RefusesForeignItemsAndImpossibleCountsKeepingItsItems) {
  QNMemoryStream foreign;
  {
    QNArchive out(foreign, QNArchive::Direction::Store);
    // Only the array's body is written, a count and the items, because Read is called directly
    // below. The first item is good, so the refusal comes when one item has already been loaded.
    out.WriteLong(2);
    ASSERT_TRUE(QNWriteObject(out, TestItem(1)).IsSuccess());
    ASSERT_TRUE(QNWriteObject(out, OtherItem()).IsSuccess());
  }
  foreign.Rewind();
  TestItems items;
  items.Append(std::make_unique<TestItem>(99));
  {
    QNArchive in(foreign, QNArchive::Direction::Load);
    EXPECT_TRUE(items.Read(in).IsFailure());
    EXPECT_EQ(in.ErrorCode(), kQNArchiveUnknownClass);
  }
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.At(0)->value, 99);

  // The count 2147483647 is all the stream holds. At 4 bytes or more for each item it is refused
  // before any item is read.
  QNMemoryStream huge(Longs({0x7fffffff}));
  QNArchive in(huge, QNArchive::Direction::Load);
  EXPECT_TRUE(items.Read(in).IsFailure());
  EXPECT_EQ(in.ErrorCode(), kQNArchiveBadCount);
  EXPECT_EQ(items.Count(), 1);
}

}  // namespace
