// Result objects and sorts: resolution, list editing, ranks and their
// stream forms.
#include <gtest/gtest.h>

#include "fake_universe.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "stream_helpers.h"

namespace {

// Works on the result list and the sort list of a single request that belongs to no query. The two
// lists are linked: deleting a result object also deletes a sort on it, and a result object takes
// its sort order and rank from the sort list. Objects are resolved in the universe both on adding
// and on loading; an unknown one is refused in the first case and skipped in the second.
class ResultSortTest : public ::testing::Test {
 protected:
  std::unique_ptr<FakeUniverse> universe_ = MakeSalesUniverse();
  _QNRequest request_{"R", universe_.get()};
  // A reference into request_, like the one below, so request_ has to be declared ahead of both.
  _QNReqResultPart& results_ = *request_.ResultPart();
  _QNReqSortPart& sorts_ = *request_.SortPart();

  std::vector<int32_t> ResultIds() const {
    std::vector<int32_t> ids;
    for (int i = 0; i < results_.GetObjectCount(); ++i) ids.push_back(results_.GetObjectId(i));
    return ids;
  }
  std::vector<int32_t> SortIds() const {
    std::vector<int32_t> ids;
    for (int i = 0; i < sorts_.GetSortCount(); ++i) ids.push_back(sorts_.GetObjectId(i));
    return ids;
  }
};

TEST_F(ResultSortTest, RefusesUnknownObjects) {
  EXPECT_EQ(results_.AddObject(0, 0), nullptr);
  EXPECT_EQ(results_.AddObject(999, 0), nullptr);
  EXPECT_EQ(results_.InsertObject(999, 0, 0), nullptr);
  EXPECT_EQ(results_.AddObject("C", "A", 1), nullptr);  // flagged by names
  EXPECT_EQ(results_.GetObjectCount(), 0);
  // Class and object name lead to object 7, and the aggregate flag and qualification follow from
  // that object without being passed in.
  QNReqObject* byName = results_.AddObject("C", "Revenue", 0);
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->GetObjectId(), 7);
  EXPECT_EQ(byName->IsAggregate(), 1);
  EXPECT_EQ(byName->GetQualification(), kQNMeasure);
  QNString name;
  EXPECT_EQ(*byName->GetObjectName(name, 2), "C\\Revenue");
}

TEST_F(ResultSortTest, DeletingAResultObjectDeletesItsFirstSortOnly) {
  results_.AddObject(1, 0);
  results_.AddObject(2, 0);
  sorts_.AddSort(1, 0);
  sorts_.AddSort(2, 0);
  // Position 0 holds object 1, so the sort on object 1 goes with it and the one on object 2 stays.
  results_.DeleteObject(0);
  EXPECT_EQ(ResultIds(), (std::vector<int32_t>{2}));
  EXPECT_EQ(SortIds(), (std::vector<int32_t>{2}));
  results_.DeleteObject(5);  // out of range: nothing
  EXPECT_EQ(ResultIds(), (std::vector<int32_t>{2}));
}

TEST_F(ResultSortTest, MovesOfObjectsAndSortsDiffer) {
  // MoveObject places the object before the one that stood at the target, so 0 to 2 turns {1, 2,
  // 3} into {2, 1, 3}. MoveSort makes the target the final position and gives {2, 3, 1}. They
  // agree when moving backward or past the end.
  struct Case {
    const char* what;
    int from, to;
    std::vector<int32_t> objects, sorts;
  } cases[] = {
      {.what = "forward", .from = 0, .to = 2, .objects = {2, 1, 3}, .sorts = {2, 3, 1}},
      {.what = "past the end", .from = 0, .to = 5, .objects = {2, 3, 1}, .sorts = {2, 3, 1}},
      {.what = "backward", .from = 2, .to = 0, .objects = {3, 1, 2}, .sorts = {3, 1, 2}},
      {.what = "out of range", .from = 7, .to = 0, .objects = {1, 2, 3}, .sorts = {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    results_.RemoveAll();
    sorts_.RemoveAll();
    for (int32_t id : {1, 2, 3}) {
      results_.AddObject(id, 0);
      sorts_.AddSort(id, 0);
    }
    results_.MoveObject(c.from, c.to);
    sorts_.MoveSort(c.from, c.to);
    EXPECT_EQ(ResultIds(), c.objects);
    EXPECT_EQ(SortIds(), c.sorts);
  }
}

TEST_F(ResultSortTest, SwapRefusesPositionsOutsideTheList) {
  results_.AddObject(1, 0);
  results_.AddObject(2, 0);
  EXPECT_TRUE(results_.SwapObjects(0, 1).IsSuccess());
  EXPECT_EQ(ResultIds(), (std::vector<int32_t>{2, 1}));
  // Position 2 is one past the last object; a refused swap leaves the order as it was.
  EXPECT_TRUE(results_.SwapObjects(0, 2).IsFailure());
  EXPECT_TRUE(results_.SwapObjects(-1, 0).IsFailure());
  EXPECT_EQ(ResultIds(), (std::vector<int32_t>{2, 1}));
}

TEST_F(ResultSortTest, SortsAreUniquePerObjectAndRanked) {
  QNReqSort* first = sorts_.AddSort(1, 0);
  // A second sort on an object is not created: AddSort hands back the existing one, while
  // InsertSort gives null.
  EXPECT_EQ(sorts_.AddSort(1, 0), first);
  EXPECT_EQ(sorts_.InsertSort(1, 0, 0), nullptr);
  sorts_.AddSort(2, 0);
  // Position 9 is past the end, so the sort is appended at position 2, where the cursor then
  // stands.
  ASSERT_NE(sorts_.InsertSort(3, 9, 0), nullptr);
  EXPECT_EQ(sorts_.GetInsertionCursor(), 2);
  // Ranks count from the end of the list: with three sorts, position 0 has rank 3 - 0 = 3 and
  // position 2 has rank 1. An object without a sort has rank 0.
  EXPECT_EQ(sorts_.GetSortRank(1), 3);
  EXPECT_EQ(sorts_.GetSortRank(2), 2);
  EXPECT_EQ(sorts_.GetSortRank(3), 1);
  EXPECT_EQ(sorts_.GetSortRank(4), 0);
  // The second argument limits the search to that many leading sorts. Object 3 is at position 2,
  // so two are too few and three find it.
  EXPECT_EQ(sorts_.GetPosition(3, 2), -1);
  EXPECT_EQ(sorts_.GetPosition(3, 3), 2);
  sorts_.ChangeOrder(0);
  EXPECT_EQ(first->GetOrder(), 2);
  sorts_.DeleteSort(1);
  EXPECT_EQ(sorts_.GetInsertionCursor(), 0);
  results_.AddObject(1, 0);
  EXPECT_EQ(results_.ObjectAt(0)->GetSortOrder(), 2);
  // Two sorts remain, on objects 1 and 3, so the first one now ranks 2 - 0 = 2.
  EXPECT_EQ(results_.ObjectAt(0)->GetSortRank(), 2);
}

TEST_F(ResultSortTest, StreamFormsRoundTripAndDropUnknownObjects) {
  QNReqObject* hidden = results_.AddObject(2, 0);
  static_cast<_QNReqObject*>(hidden)->SetMarker(2);
  static_cast<_QNReqObject*>(hidden)->SetVisible(0);
  results_.AddObject(3, 0);
  static_cast<_QNReqObject*>(results_.AddObject(7, 0))->SetSortFlag(1);
  sorts_.AddSort(3, 0)->SetOrder(2);
  sorts_.AddSort(7, 0);
  std::vector<uint8_t> resultBytes = SaveBytes(results_);
  std::vector<uint8_t> sortBytes = SaveBytes(sorts_);
  // count, then id, marker byte, visible, second sort flag per object
  ASSERT_EQ(resultBytes.size(), 4u + 3 * 7);
  // Offset 8 lies past the four-byte count and the first object's four-byte id.
  EXPECT_EQ(resultBytes[8], 1);   // marker 2 is written as 1
  EXPECT_EQ(resultBytes[9], 0);   // invisible
  EXPECT_EQ(sortBytes[8], 0);     // descending
  // A sort takes five bytes, an id and its order, so the second order byte is at 4 + 5 + 4 = 13.
  EXPECT_EQ(sortBytes[13], 1);    // ascending

  universe_->Remove(3);
  _QNRequest other("R", universe_.get());
  ASSERT_TRUE(LoadBytes(resultBytes, *other.ResultPart()).IsSuccess());
  ASSERT_TRUE(LoadBytes(sortBytes, *other.SortPart()).IsSuccess());
  // Object 3 was saved between 2 and 7. Its bytes must still be consumed when it is dropped, or
  // object 7 would be read from the wrong place.
  ASSERT_EQ(other.ResultPart()->GetObjectCount(), 2);
  _QNReqObject* read = other.ResultPart()->ObjectAt(0);
  EXPECT_EQ(read->GetObjectId(), 2);
  // The marker stored as 1 is turned back into 2.
  EXPECT_EQ(read->GetMarker(), 2);
  EXPECT_EQ(read->IsVisible(), 0);
  EXPECT_NE(read->GetItem(), nullptr);
  EXPECT_EQ(other.ResultPart()->ObjectAt(1)->GetSortFlag(), 1);
  ASSERT_EQ(other.SortPart()->GetSortCount(), 1);
  EXPECT_EQ(other.SortPart()->GetObjectId(0), 7);
}

TEST_F(ResultSortTest, TruncatedOrOversizedCountsFail) {
  results_.AddObject(1, 0);
  std::vector<uint8_t> bytes = SaveBytes(results_);
  // Cuts off the sort flag, the last byte of the only object.
  bytes.pop_back();
  _QNRequest other("R", universe_.get());
  EXPECT_TRUE(LoadBytes(bytes, *other.ResultPart()).IsFailure());
  // Read low byte first, this is a count of 268435455 sorts with no bytes behind it.
  std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x0F};
  EXPECT_TRUE(LoadBytes(huge, *other.SortPart()).IsFailure());
  EXPECT_EQ(other.SortPart()->GetSortCount(), 0);
}

}  // namespace
