// The most requests a query holds: every way of adding one refuses past
// the limit, the combination tree of a full query still numbers its nodes
// apart, and the reader refuses a stream that holds more.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "fake_universe.h"
#include "query/query.h"
#include "query/request.h"
#include "query/tree_item.h"
#include "stream_helpers.h"

namespace {

class RequestLimitTest : public ::testing::Test {
 protected:
  std::unique_ptr<FakeUniverse> universe_ = MakeSalesUniverse();
  _QNQuery query_{"Q", universe_.get()};

  void Fill(_QNQuery& query, int count) {
    for (int i = query.GetRequestCount(); i < count; ++i) ASSERT_NE(query.AddRequest(), nullptr) << "request " << i;
  }
};

// A version-2 query stream (the shortest request form) with n requests.
std::vector<uint8_t> StreamWithRequests(int n) {
  OldStreamWriter w;
  w.L(2).S("").S("Many").W(1).L(0).W(static_cast<int16_t>(n));
  for (int i = 0; i < n; ++i) w.Request(2, "R", 1);
  w.W(0).W(0).W(1).W(0).W(0).W(0);  // scopes, drill option, depth, custom, marker
  return w.Bytes();
}

TEST_F(RequestLimitTest, FullQueryRefusesEveryWayOfAddingARequest) {
  Fill(query_, kQNMaxQueryRequests);
  const _QNRequest& model = *query_.RequestAt(1);
  EXPECT_EQ(query_.AddRequest(), nullptr);
  EXPECT_EQ(query_.AddRequest(model), kQNNoPosition);
  EXPECT_EQ(query_.InsertRequest(0), nullptr);
  EXPECT_EQ(query_.InsertRequestCopy(1, model), nullptr);
  EXPECT_EQ(query_.GetRequestCount(), kQNMaxQueryRequests);
  EXPECT_EQ(query_.GetRequestIds().Count(), kQNMaxQueryRequests);

  // A request deleted makes room for one more, and only one.
  query_.DeleteRequest(5);
  EXPECT_NE(query_.InsertRequest(5), nullptr);
  EXPECT_EQ(query_.AddRequest(), nullptr);
}

TEST_F(RequestLimitTest, TreeOfAFullQueryNumbersEveryNodeApart) {
  Fill(query_, kQNMaxQueryRequests);
  ASSERT_NE(query_.GetRootRequest(), nullptr);
  // The counter is set past the nodes and still fits its two stored bytes.
  EXPECT_EQ(query_.GetIdCounter(), INT16_MAX);
  std::set<QNNodeId> nodeIds;
  for (int i = 0; i < query_.GetRequestCount(); ++i) {
    const _QNRequest* request = query_.RequestAt(i);
    nodeIds.insert(request->GetOperatorNodeId());
    nodeIds.insert(request->GetLeafNodeId());
  }
  EXPECT_EQ(nodeIds.size(), 2u * kQNMaxQueryRequests);
  EXPECT_EQ(nodeIds.count(0), 0u);
  EXPECT_EQ(query_.GetTreeItemMap()->size(), 2u * kQNMaxQueryRequests);
  // The last request hangs under the chain of UNIONs.
  const QNReqTreeItem* last = query_.GetTreeItem(query_.RequestAt(kQNMaxQueryRequests - 1)->GetLeafNodeId());
  ASSERT_NE(last, nullptr);
  EXPECT_NE(last->GetParent(), nullptr);
}

TEST_F(RequestLimitTest, ReaderRefusesStreamsBeyondTheLimit) {
  {
    _QNQuery read("x", universe_.get());
    ASSERT_TRUE(LoadBytes(StreamWithRequests(kQNMaxQueryRequests), read).IsSuccess());
    EXPECT_EQ(read.GetRequestCount(), kQNMaxQueryRequests);
  }
  {
    _QNQuery read("x", universe_.get());
    QNMemoryStream stream(StreamWithRequests(kQNMaxQueryRequests + 1));
    QNArchive ar(stream, QNArchive::Direction::Load);
    EXPECT_TRUE(read.Read(ar).IsFailure());
    EXPECT_EQ(ar.ErrorCode(), kQNArchiveBadValue);
    EXPECT_EQ(read.GetRequestCount(), 0);
  }
  {
    // Reading appends: a query that already holds requests takes only as
    // many more as the limit leaves.
    _QNQuery read("x", universe_.get());
    Fill(read, 2);
    QNMemoryStream stream(StreamWithRequests(kQNMaxQueryRequests - 1));
    QNArchive ar(stream, QNArchive::Direction::Load);
    EXPECT_TRUE(read.Read(ar).IsFailure());
    EXPECT_EQ(ar.ErrorCode(), kQNArchiveBadValue);
    EXPECT_EQ(read.GetRequestCount(), 2);
  }
}

TEST_F(RequestLimitTest, FullQueryRoundTrips) {
  Fill(query_, kQNMaxQueryRequests);
  _QNQuery read("x", universe_.get());
  ASSERT_TRUE(LoadBytes(SaveBytes(query_), read).IsSuccess());
  EXPECT_EQ(read.GetRequestCount(), kQNMaxQueryRequests);
  EXPECT_EQ(read.GetIdCounter(), query_.GetIdCounter());
}

}  // namespace
