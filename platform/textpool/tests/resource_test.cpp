// Tests of the resource base: its record round trip, a failed read keeping
// the record, creation by class name and the protocol's defaults.
#include "textpool/resource.h"

#include <gtest/gtest.h>

namespace {

// The trip goes through QNWriteObject and QNReadObjectAs instead of Write and Read, so the object
// is made by the reader and its class is checked along with the two fields.
TEST(Resource, RecordRoundTripsThroughAnArchive) {
  QNResource stored;
  stored.SetResourceNumber(42);
  stored.SetResourceName("#DP#3");
  QNMemoryStream stream;
  {
    // The storing archive ends with this block, before the stream is rewound and read.
    QNArchive out(stream, QNArchive::Direction::Store);
    ASSERT_TRUE(QNWriteObject(out, stored).IsSuccess());
  }
  stream.Rewind();
  QNArchive in(stream, QNArchive::Direction::Load);
  std::unique_ptr<QNResource> loaded;
  ASSERT_TRUE(QNReadObjectAs(in, loaded).IsSuccess());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetResourceNumber(), 42);
  EXPECT_EQ(loaded->GetResourceName(), "#DP#3");
  EXPECT_STREQ(loaded->ClassName(), "QNResource");
}

TEST(Resource, TruncatedRecordFailsAndKeepsTheRecord) {
  QNMemoryStream full;
  {
    QNArchive out(full, QNArchive::Direction::Store);
    QNResource r;
    r.SetResourceNumber(7);
    r.SetResourceName("a name that will be cut");
    // Write is called directly, so the bytes hold the bare record that Read expects below.
    ASSERT_TRUE(r.Write(out).IsSuccess());
  }
  // Every cut short of the whole record must fail without touching the target.
  for (size_t cut = 0; cut < full.Bytes().size(); ++cut) {
    SCOPED_TRACE(cut);
    // Cuts run from 0 bytes to one short of the whole record. A cut inside the name is the telling
    // case: the number has already been read, yet must not reach the target.
    QNMemoryStream part(full.Bytes().data(), cut);
    QNArchive in(part, QNArchive::Direction::Load);
    QNResource target;
    // These values differ from the stored ones, so a half-applied read would show.
    target.SetResourceNumber(1);
    target.SetResourceName("kept");
    EXPECT_TRUE(target.Read(in).IsFailure());
    EXPECT_EQ(target.GetResourceNumber(), 1);
    EXPECT_EQ(target.GetResourceName(), "kept");
  }
}

TEST(Resource, IsCreatedByClassNameAndKeepsItsHandles) {
  std::unique_ptr<QNObject> obj = QNClassRegistry::Create("QNResource");
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(obj->IsKindOf(&QNResource::classRecord()));
  EXPECT_TRUE(obj->IsKindOf(&QNObject::classQNObject));

  // The three integers only lend distinct addresses; the resource keeps the pointers and does not
  // read through them.
  int parent = 0, context = 0, storage = 0;
  QNResource two(&context, &storage);
  EXPECT_EQ(two.GetContext(), &context);
  EXPECT_EQ(two.GetStorage(), &storage);
  EXPECT_EQ(two.GetParent(), nullptr);
  // The three-value form puts the parent first, which shifts context and storage by one place.
  QNResource three(&parent, &context, &storage);
  EXPECT_EQ(three.GetParent(), &parent);
  EXPECT_EQ(three.GetContext(), &context);
  EXPECT_EQ(three.GetStorage(), &storage);

  EXPECT_TRUE(three.OpenResource().IsSuccess());
  EXPECT_EQ(three.GetResourceObject(&parent), &parent);
  EXPECT_TRUE(three.CloseResource().IsSuccess());
}

}  // namespace
