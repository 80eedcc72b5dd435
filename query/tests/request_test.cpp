// Requests: stream form with its reserved-code mapping and version tests,
// nested sub-requests, copies.
#include <gtest/gtest.h>

#include "fake_universe.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "stream_helpers.h"
#include "tree_text.h"

namespace {

// Takes requests through their stream form by saving one and loading the bytes into another, and
// checks what is mapped, defaulted or dropped on the way. A request's bytes hold no version, so
// the reader goes by the version set on the request beforehand. Requests live in a query because
// loading reports back to it: conditions that cannot be restored raise its check flag.
class RequestTest : public ::testing::Test {
 protected:
  std::unique_ptr<FakeUniverse> universe_ = MakeSalesUniverse();
  _QNQuery query_{"Q", universe_.get()};

  // The query keeps ownership, so tests hold plain pointers. The order of calls matters, since
  // only the first request added to the empty query gets the first operator.
  _QNRequest* Add() { return static_cast<_QNRequest*>(query_.AddRequest()); }
};

TEST_F(RequestTest, ReservedCodeMapping) {
  // Codes 0, 5 and 7 are stored one higher, 8 is stored as 0, and 9 and 10 as themselves. The
  // outsiders 11 and -3 share the 0 of code 8 and therefore read back as 8.
  struct Case {
    int32_t code;
    int16_t stored;
    int32_t readBack;
  } cases[] = {{0, 1, 0}, {5, 6, 5}, {7, 8, 7}, {8, 0, 8}, {9, 9, 9}, {10, 10, 10}, {11, 0, 8}, {-3, 0, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    _QNRequest* request = Add();
    request->SetReservedCode(c.code);
    std::vector<uint8_t> bytes = SaveBytes(*request);
    // name, universe name and comment ("Q", "Sales", ""), two shorts, two longs
    size_t at = 4 + 1 + 4 + 5 + 4 + 2 + 2 + 4 + 4;
    // The code is a short at offset 30, low byte first: 5 + 9 + 4 for the texts with their
    // four-byte lengths, then 4 + 8. A longer query or universe name would move it.
    EXPECT_EQ(bytes[at] | (bytes[at + 1] << 8), c.stored);
    _QNRequest* read = Add();
    ASSERT_TRUE(LoadBytes(bytes, *read).IsSuccess());
    EXPECT_EQ(read->GetReservedCode(), c.readBack);
  }
}

TEST_F(RequestTest, BuiltRequestDefaultsRoundTrip) {
  _QNRequest* request = Add();
  request->SetComment("note");
  request->ResultPart()->AddObject(1, 0);
  std::vector<uint8_t> bytes = SaveBytes(*request);
  _QNRequest* read = Add();
  ASSERT_TRUE(LoadBytes(bytes, *read).IsSuccess());
  EXPECT_EQ(read->GetDuplicatesAllowed(), 1);
  EXPECT_EQ(*read->GetComment(), "note");
  EXPECT_EQ(*read->GetName(), "Q");
  // As the second request of the query, read did not start with this operator; it comes from the
  // stream.
  EXPECT_EQ(read->GetCombineOperator(), kQNCombineFirst);
  EXPECT_EQ(read->GetVersion(), 5u);
  EXPECT_EQ(read->ResultPart()->GetObjectCount(), 1);
}

TEST_F(RequestTest, NestedSubRequestsAdvanceTheCounterWhenRead) {
  _QNRequest* request = Add();
  request->AddSubRequest(4)->GetResultPart()->AddObject(2, 0);
  request->AddSubRequest(5);
  EXPECT_EQ(request->GetSubRequestCounter(), 2);
  EXPECT_EQ(request->DeleteSubRequestByKey(77), 0);
  std::vector<uint8_t> bytes = SaveBytes(*request);
  _QNRequest* read = Add();
  ASSERT_TRUE(LoadBytes(bytes, *read).IsSuccess());
  ASSERT_EQ(read->GetSubRequestCount(), 2);
  // The 2 that was saved and the two sub-requests read add up to 4, so the counter cannot be used
  // as a count of sub-requests.
  EXPECT_EQ(read->GetSubRequestCounter(), 4);
  EXPECT_EQ(read->FindSubRequest(4)->GetResultPart()->GetObjectCount(), 1);
  EXPECT_EQ(read->FindSubRequest(5)->GetParentRequest(), read);
  EXPECT_EQ(read->FindSubRequest(5)->GetCombineOperator(), kQNCombineSubRequest);
}

TEST_F(RequestTest, NestedSubRequestsOfAnOlderStreamStayInStep) {
  // A version-3 request with one nested sub-request: neither holds counters.
  OldStreamWriter w;
  w.S("Q").S("Sales").S("").W(1).W(1).L(0).L(0).W(1).L(0).L(0).L(0).W(0);
  // The nested request is written whole between this count and the combine operator of the outer
  // one. Looking for counters in it would shift everything that follows.
  w.W(1);
  w.Request(3, "Sub", 2, 0);
  w.W(kQNCombineUnion);
  w.L(12345);  // what follows the request in the stream
  _QNRequest* read = Add();
  // Must be set before Read, and it has to govern the nested sub-request too.
  read->SetVersion(3);
  QNMemoryStream stream(w.Bytes());
  QNArchive ar(stream, QNArchive::Direction::Load);
  ASSERT_TRUE(read->Read(ar).IsSuccess());
  ASSERT_EQ(read->GetSubRequestCount(), 1);
  EXPECT_EQ(*read->GetSubRequest(0)->GetName(), "Sub");
  EXPECT_EQ(read->GetSubRequest(0)->GetResultPart()->GetObjectCount(), 1);
  EXPECT_EQ(read->GetCombineOperator(), kQNCombineUnion);
  int32_t after = 0;
  // Finding 12345 next proves that reading took exactly the request's own bytes.
  EXPECT_TRUE(ar.ReadLong(after));
  EXPECT_EQ(after, 12345);
}

TEST_F(RequestTest, CopyRebuildsPartsAndSubRequests) {
  _QNRequest* request = Add();
  request->SetComment("kept here");
  request->ResultPart()->AddObject(1, 0);
  request->GetSortPart()->AddSort(1, 0);
  AddLeaf(*request->ConditionPart(), request->ConditionPart()->RootElement()->GetId(), 2);
  request->AddSubRequest(9);
  _QNRequest* target = Add();
  target->SetComment("mine");
  *target = *request;
  // Assignment leaves the target's own comment in place, while the parts below are taken over.
  EXPECT_EQ(*target->GetComment(), "mine");
  EXPECT_EQ(target->ResultPart()->GetObjectCount(), 1);
  // The result objects are separate copies, so changing one request does not reach into the other.
  EXPECT_NE(target->ResultPart()->GetObject(0), request->ResultPart()->GetObject(0));
  EXPECT_EQ(target->GetSortPart()->GetSortCount(), 1);
  EXPECT_EQ(target->ConditionPart()->GetConditionCount(kQNConditionsSaved), 1);
  ASSERT_EQ(target->GetSubRequestCount(), 1);
  EXPECT_EQ(target->GetSubRequest(0)->GetParentRequest(), target);
}

TEST_F(RequestTest, VanishedConditionsAreDroppedWithTheCheckFlag) {
  _QNRequest* request = Add();
  _QNReqConditionPart& part = *request->ConditionPart();
  AddLeaf(part, part.RootElement()->GetId(), 1);
  AddLeaf(part, part.RootElement()->GetId(), 3);
  auto* sub = AddLeaf(part, part.RootElement()->GetId(), 4);
  sub->Condition()->AddOperand(kQNOperandSubQuery);  // its nested sub-request is missing
  std::vector<uint8_t> bytes = SaveBytes(*request);
  // Removed after saving, so the bytes still name object 3 and its absence shows only on loading.
  universe_->Remove(3);
  _QNQuery fresh("Q", universe_.get());
  auto* read = static_cast<_QNRequest*>(fresh.AddRequest());
  ASSERT_TRUE(LoadBytes(bytes, *read).IsSuccess());
  EXPECT_EQ(fresh.GetCheckFlag(), 1);
  // Of the three leaves only the one on object 1 is left: object 3 is gone, and the leaf on object
  // 4 needs a sub-request that does not exist.
  EXPECT_EQ(FlatText(*read->ConditionPart()), "A");
}

}  // namespace
