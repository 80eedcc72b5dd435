// Queries: the request list and its combine operators, filter pairs, and
// the "Query" stream in version 5 and in hand-built older versions.
#include <gtest/gtest.h>

#include <functional>

#include "fake_universe.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "stream_helpers.h"
#include "tree_text.h"

namespace {

// Exercises queries against a sales universe that is built anew for every test. Stream tests take
// one of two paths: they save a live query and load the bytes into another one, or they write the
// bytes by hand, which reaches old versions and damaged layouts. For damaged condition trees, a
// case supplies just the condition part, and a helper wraps it in an otherwise valid version 5
// query. Results are compared in reduced form, as a vector of combine operators or as the flat
// text of a condition tree.
class QueryTest : public ::testing::Test {
 protected:
  // Declared before query_, which takes its raw pointer: members are built in this order and
  // destroyed in reverse, so the universe outlives the query.
  std::unique_ptr<FakeUniverse> universe_ = MakeSalesUniverse();
  _QNQuery query_{"Q", universe_.get()};

  // Lists the operators in request order, so that one comparison checks the number of requests as
  // well as their operators.
  std::vector<int32_t> Operators(const _QNQuery& q) const {
    std::vector<int32_t> ops;
    for (int i = 0; i < q.GetRequestCount(); ++i) ops.push_back(q.GetRequest(i)->GetCombineOperator());
    return ops;
  }
};

TEST_F(QueryTest, CombineOperatorsOfAddedAndInsertedRequests) {
  query_.AddRequest();
  query_.AddRequest();
  EXPECT_EQ(Operators(query_), (std::vector<int32_t>{6, 1}));
  // A blank request inserted at the front does not take over the 6: it gets 1, and the old first
  // request keeps its 6 at position 1. InsertRequestCopy at position 0 does move the 6, as the
  // next test shows.
  query_.InsertRequest(0);
  EXPECT_EQ(Operators(query_), (std::vector<int32_t>{1, 6, 1}));
  _QNRequest model("M", universe_.get());
  model.SetCombineOperator(kQNCombineIntersection);
  EXPECT_EQ(query_.AddRequest(model), 3);
  EXPECT_EQ(query_.GetRequest(3)->GetCombineOperator(), kQNCombineIntersection);
  _QNQuery empty("E", universe_.get());
  // The model carries an intersection, but as the first request of an empty query its copy gets 6
  // instead.
  empty.AddRequest(model);
  EXPECT_EQ(Operators(empty), (std::vector<int32_t>{6}));
  // Position 9 is past the four requests: the lookup gives null, and the deletion leaves the list
  // alone.
  EXPECT_EQ(query_.GetRequest(9), nullptr);
  query_.DeleteRequest(9);
  EXPECT_EQ(query_.GetRequestCount(), 4);
}

TEST_F(QueryTest, InsertedCopiesTakeIdsAndDeletingTheFirstKeepsOneFirst) {
  query_.AddRequest();
  query_.AddRequest();
  _QNRequest model("M", universe_.get());
  query_.InsertRequestCopy(0, model);
  EXPECT_EQ(Operators(query_), (std::vector<int32_t>{6, 1, 1}));
  ASSERT_EQ(query_.GetRequestIds().Count(), 3);
  // The id list runs parallel to the request list, and the inserted copy has been given a nonzero
  // id of its own.
  EXPECT_EQ(query_.GetRequestIds().At(0), query_.RequestAt(0)->GetId());
  EXPECT_NE(query_.RequestAt(0)->GetId(), 0);
  // The deleted request held the 6, so its successor has to take it over: {6, 1, 1} becomes {6,
  // 1}, not {1, 1}.
  query_.DeleteRequest(0);
  EXPECT_EQ(Operators(query_), (std::vector<int32_t>{6, 1}));
  EXPECT_EQ(query_.GetRequestIds().Count(), 2);
}

TEST_F(QueryTest, FilterPairsStayPaired) {
  query_.AddFilterObject(1);
  query_.AddFilterValue("north");
  query_.AddFilterObject(2);
  query_.AddFilterValue("2024");
  query_.AddFilterObject(1);  // again: the next value replaces the pair's value
  query_.AddFilterValue("south");
  EXPECT_EQ(query_.GetFilterCount(), 2);
  QNString value;
  // FindFilterValue goes by object id and GetFilterValue by position. The 1 here is object 1, with
  // "south"; the 1 in the next lookup is the second pair, object 2 with "2024".
  ASSERT_NE(query_.FindFilterValue(1, value), nullptr);
  EXPECT_EQ(value, "south");
  ASSERT_NE(query_.GetFilterValue(1, value), nullptr);
  EXPECT_EQ(value, "2024");
  EXPECT_EQ(query_.GetFilterValue(2, value), nullptr);
  // Positions outside the list give object 0, which callers have to tell apart from a real id.
  EXPECT_EQ(query_.GetFilterObject(5), 0);
  EXPECT_EQ(query_.GetFilterObject(-1), 0);
  EXPECT_EQ(query_.IsFilterObject(2), 1);

  query_.AddRequest();
  // The caller owns the condition that is returned. Pair 0 turns into "object 1 equals south",
  // with the value as its single constant operand.
  std::unique_ptr<QNReqCondition> condition(query_.GetFilterCondition(0));
  ASSERT_NE(condition, nullptr);
  EXPECT_EQ(condition->GetOperator(), kQNOpEqual);
  EXPECT_EQ(condition->GetObjectId(), 1);
  ASSERT_EQ(condition->GetOperandCount(), 1);
  EXPECT_EQ(condition->GetOperandType(0), kQNOperandConstant);
  QNStringList values;
  condition->GetOperandValues(values, 0);
  ASSERT_EQ(values.Count(), 1);
  EXPECT_EQ(values.At(0), "south");
  EXPECT_EQ(query_.GetFilterCondition(2), nullptr);
}

TEST_F(QueryTest, ConstructedOnAUniverseWithoutHierarchies) {
  // query_ was constructed while the universe still had hierarchies, so the flag is cleared first
  // and a second query is constructed to get the null provider.
  universe_->withHierarchies_ = false;
  _QNQuery query("Q", universe_.get());
  EXPECT_EQ(query.GetHierarchyProvider(), nullptr);
  EXPECT_EQ(query.GetHierarchyMode(), 0);
  query.AddRequest()->GetResultPart()->AddObject(1, 0);
  // Scope work has to manage without a provider: ApplyScope still reports 1.
  query.RecomputeScope();
  EXPECT_EQ(query.ApplyScope(), 1);
}

TEST_F(QueryTest, Version5RoundTrip) {
  query_.SetReservedText("reserved");
  query_.SetReservedNumber(77);
  query_.SetHierarchyMode(1);
  query_.SetDrillDepth(3);
  query_.SetDrillOption(5);
  query_.SetCustomScope(1);
  query_.AddScopeObject(2);
  query_.AddSecondaryScopeObject(3);
  query_.AddFilterObject(4);
  query_.AddFilterValue("v");
  query_.SetCheckFlag(1);
  auto* request = static_cast<_QNRequest*>(query_.AddRequest());
  request->ResultPart()->AddObject(1, 0);
  // The leaf tests object 2, which FlatText shows as "B".
  AddLeaf(*request->ConditionPart(), request->ConditionPart()->RootElement()->GetId(), 2);
  query_.AddRequest()->SetCombineOperator(kQNCombineMinus);

  std::vector<uint8_t> bytes = SaveBytes(query_);
  EXPECT_EQ(bytes[0], 5);
  // Constructed under another name, so the "Q" found below can only come from the stream.
  _QNQuery read("ignored", universe_.get());
  ASSERT_TRUE(LoadBytes(bytes, read).IsSuccess());
  EXPECT_EQ(read.GetVersion(), 5u);
  EXPECT_EQ(read.GetReservedText(), "reserved");
  EXPECT_EQ(read.GetReservedNumber(), 77);
  EXPECT_EQ(*read.GetName(), "Q");
  EXPECT_EQ(read.GetIdCounter(), query_.GetIdCounter());
  EXPECT_EQ(read.GetHierarchyMode(), 1);
  EXPECT_EQ(read.GetDrillDepth(), 3);
  // The drill option was set to 5 and comes back as 1. The check flag, set to 1 before saving,
  // comes back as 0.
  EXPECT_EQ(read.GetDrillOption(), 1);
  EXPECT_EQ(read.IsCustomScope(), 1);
  EXPECT_EQ(read.GetScopeObjects()->values(), (std::vector<int32_t>{2}));
  EXPECT_EQ(read.GetSecondaryScopeObjects()->values(), (std::vector<int32_t>{3}));
  EXPECT_EQ(read.GetFilterObject(0), 4);
  EXPECT_EQ(read.GetCheckFlag(), 0);
  EXPECT_EQ(read.GetRequestCounter(), query_.GetRequestCounter());
  EXPECT_EQ(Operators(read), (std::vector<int32_t>{6, kQNCombineMinus}));
  EXPECT_EQ(FlatText(*read.RequestAt(0)->ConditionPart()), "B");
  // Saving what was read gives identical bytes, so the drill option set as 5 and the one read as 1
  // share one stored form.
  EXPECT_EQ(SaveBytes(read), bytes);

  // Any hierarchy mode but 1 comes back as 0.
  query_.SetHierarchyMode(4);
  // A new query on this universe starts with mode 1, so the 0 expected below must come from the
  // stream.
  _QNQuery second("x", universe_.get());
  ASSERT_TRUE(LoadBytes(SaveBytes(query_), second).IsSuccess());
  EXPECT_EQ(second.GetHierarchyMode(), 0);
}

// Query header of a hand-built stream: version, texts, id counter, number.
OldStreamWriter& QueryHead(OldStreamWriter& w, int32_t version, int16_t requests) {
  // L writes four bytes, W two, B one, and S a four-byte length and the text. The last short is
  // the request count, so the caller has to write that many requests next; returning w lets them
  // be chained on.
  return w.L(version).S("").S("Old").W(2).L(0).W(requests);
}

TEST_F(QueryTest, Version2StreamHasNoFiltersOrCounters) {
  OldStreamWriter w;
  QueryHead(w, 2, 2).Request(2, "R1", 1).Request(2, "R2", 2);
  w.W(1).L(3).W(0).W(1).W(0).W(0).W(1);  // scopes, drill option, depth, custom, marker 1
  w.L(424242);                            // bytes after the query stay unread
  _QNQuery read("x", universe_.get());
  QNMemoryStream stream(w.Bytes());
  QNArchive ar(stream, QNArchive::Direction::Load);
  ASSERT_TRUE(read.Read(ar).IsSuccess());
  // The four bytes left are the trailing long. A reader that looked for filter pairs or a request
  // counter, which version 2 lacks, would have eaten into it.
  EXPECT_EQ(stream.Remaining(), 4u);
  // The stream's version is not kept: once loaded, the query counts as version 5.
  EXPECT_EQ(read.GetVersion(), 5u);
  EXPECT_EQ(read.GetRequestCount(), 2);
  EXPECT_EQ(Operators(read), (std::vector<int32_t>{6, 1}));
  EXPECT_EQ(read.GetFilterCount(), 0);
  EXPECT_EQ(read.GetRequestCounter(), 0);  // the constructed default
  // The query had mode 1 when constructed, so reading this stream has changed it.
  EXPECT_EQ(read.GetHierarchyMode(), 0);
  EXPECT_EQ(read.GetScopeObjects()->values(), (std::vector<int32_t>{3}));
}

TEST_F(QueryTest, Version1StreamKeepsTheUniverseHierarchyMode) {
  OldStreamWriter w;
  QueryHead(w, 1, 1).Request(1, "R1", 1);
  // Two empty scope lists, drill option 1, depth 2 and custom scope 0. The marker that ends a
  // version 2 stream is absent.
  w.W(0).W(0).W(1).W(2).W(0);
  _QNQuery read("x", universe_.get());
  // The constructor has set mode 1. With no marker in the stream to replace it, the same value
  // must still be there after reading.
  ASSERT_EQ(read.GetHierarchyMode(), 1);
  QNMemoryStream stream(w.Bytes());
  QNArchive ar(stream, QNArchive::Direction::Load);
  ASSERT_TRUE(read.Read(ar).IsSuccess());
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_EQ(read.GetHierarchyMode(), 1);
  EXPECT_EQ(read.GetDrillDepth(), 2);
  EXPECT_EQ(read.RequestAt(0)->ResultPart()->GetObjectCount(), 1);
}

TEST_F(QueryTest, RefusedStreams) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"version 6", OldStreamWriter().L(6).Bytes()},
      {"version 0", OldStreamWriter().L(0).Bytes()},
      {"request count beyond the bytes", [] {
         OldStreamWriter w;
         // Announces 900 requests and ends there, without a single one.
         QueryHead(w, 5, 900);
         return w.Bytes();
       }()},
      {"truncated request", [] {
         OldStreamWriter w;
         // The one request announced breaks off after its name and universe name, so reading fails
         // inside the request and not at the count.
         QueryHead(w, 2, 1).S("R1").S("Sales");
         return w.Bytes();
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new query, because reading adds to the requests a query already holds.
    _QNQuery read("x", universe_.get());
    EXPECT_TRUE(LoadBytes(c.bytes, read).IsFailure());
  }
}

// A stream whose single request holds the given condition part.
std::vector<uint8_t> WithConditionPart(const std::function<void(OldStreamWriter&)>& part) {
  OldStreamWriter w;
  QueryHead(w, 5, 1).S("R").S("Sales").S("").W(1).W(1).L(0).L(0).W(1).L(0).L(0);
  // The callback must write exactly one condition part. The reader goes straight on with the
  // values below, so a byte too many or too few would shift them and make a case fail for another
  // reason than its own.
  part(w);
  w.W(0).L(0).L(1).W(0).W(6);
  // The same tail as in version 2, followed by an empty filter list and the request counter.
  w.W(0).W(0).W(1).W(0).W(0).W(0).W(0).L(1);
  return w.Bytes();
}

// Writes a condition on objectId that belongs to the tree element elementId. Conditions precede
// the tree in the stream, so this id is the only link: a leaf whose id no condition names is
// refused.
void Condition(OldStreamWriter& w, int32_t objectId, int16_t elementId) {
  w.L(objectId).B(0).W(0).B(0).B(1).B(1).W(1).W(2).W(0).W(1).W(elementId).L(0);
}

TEST_F(QueryTest, CorruptConditionTreesAreRefused) {
  struct Case {
    const char* what;
    std::function<void(OldStreamWriter&)> part;
    bool ok;
  } cases[] = {
      {"sound tree", [](OldStreamWriter& w) {
         w.L(1);
         Condition(w, 1, 2);
         w.W(3).L(2);
         // An element row ends with its own id, its parent's id, the number of children and their
         // ids. This is root 1 with parent 0 and one child, 2; the next row is leaf 2 with parent
         // 1 and no children. The first byte is 1 for a leaf.
         w.B(0).B(1).W(0).W(1).W(0).W(1).W(2);
         w.B(1).B(0).W(0).W(2).W(1).W(0);
       }, true},
      {"duplicate element id", [](OldStreamWriter& w) {
         w.L(1);
         Condition(w, 1, 2);
         w.W(3).L(2);
         w.B(0).B(1).W(0).W(1).W(0).W(1).W(2);
         // Repeats id 1, so that id no longer names a single element.
         w.B(0).B(1).W(0).W(1).W(0).W(0);
       }, false},
      {"cycle", [](OldStreamWriter& w) {
         w.L(1);
         Condition(w, 1, 2);
         w.W(4).L(3);
         w.B(0).B(1).W(0).W(1).W(0).W(1).W(3);
         // Element 3 lists 4 as its child and 4 lists 3, so a walk down from the root would never
         // end.
         w.B(0).B(2).W(1).W(3).W(1).W(1).W(4);
         w.B(0).B(2).W(2).W(4).W(3).W(1).W(3);
       }, false},
      {"leaf without condition", [](OldStreamWriter& w) {
         w.L(1);
         Condition(w, 1, 2);
         w.W(4).L(2);
         w.B(0).B(1).W(0).W(1).W(0).W(1).W(3);
         // The leaf is element 3, while the only condition belongs to element 2.
         w.B(1).B(0).W(0).W(3).W(1).W(0);
       }, false},
      {"element count beyond the bytes", [](OldStreamWriter& w) {
         w.L(1);
         Condition(w, 1, 2);
         w.W(3).L(50000);
       }, false},
      // The root lists a damaged id in place of leaf 3: the leaf and its
      // condition are out of the tree, and the form written from it would
      // hold the leaf without its condition.
      {"leaf the root does not reach", [](OldStreamWriter& w) {
         w.L(2);
         Condition(w, 1, 2);
         Condition(w, 2, 3);
         w.W(4).L(3);
         // The root counts two children, 2 and 900. Leaf 3 still names 1 as its parent, but a
         // parent link alone does not put it in the tree.
         w.B(0).B(1).W(0).W(1).W(0).W(2).W(2).W(900);
         w.B(1).B(0).W(0).W(2).W(1).W(0);
         w.B(1).B(0).W(0).W(3).W(1).W(0);
       }, false},
      {"child listed twice", [](OldStreamWriter& w) {
         w.L(1);
         Condition(w, 1, 2);
         w.W(3).L(2);
         // Two children are counted and both are leaf 2, so a walk would visit that leaf twice.
         w.B(0).B(1).W(0).W(1).W(0).W(2).W(2).W(2);
         w.B(1).B(0).W(0).W(2).W(1).W(0);
       }, false},
      {"no root", [](OldStreamWriter& w) {
         w.L(1);
         Condition(w, 1, 2);
         w.W(3).L(2);
         // Element 1 names 2 as its parent and 2 names 1, so neither can serve as the root.
         w.B(0).B(1).W(0).W(1).W(2).W(1).W(2);
         w.B(1).B(0).W(0).W(2).W(1).W(0);
       }, false},
      // The tree walks pass over a child id without an element.
      {"child id without an element", [](OldStreamWriter& w) {
         w.L(1);
         Condition(w, 1, 2);
         w.W(3).L(2);
         // Id 900 has no element here either, but every element that the stream does hold is
         // reached from the root. That is the difference from the refused case above.
         w.B(0).B(1).W(0).W(1).W(0).W(2).W(2).W(900);
         w.B(1).B(0).W(0).W(2).W(1).W(0);
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _QNQuery read("x", universe_.get());
    QNSuccess s = LoadBytes(WithConditionPart(c.part), read);
    EXPECT_EQ(s.IsSuccess(), c.ok);
    if (c.ok) {
      EXPECT_EQ(FlatText(*read.RequestAt(0)->ConditionPart()), "A");
      // What was accepted is written in a form its reader takes back.
      _QNQuery again("x", universe_.get());
      ASSERT_TRUE(LoadBytes(SaveBytes(read), again).IsSuccess());
      EXPECT_EQ(FlatText(*again.RequestAt(0)->ConditionPart()), "A");
    }
  }
}

TEST_F(QueryTest, CopyKeepsRequestsScopeAndFilters) {
  query_.AddRequest()->GetResultPart()->AddObject(1, 0);
  query_.AddRequest()->GetResultPart()->AddObject(2, 0);
  query_.AddScopeObject(3);
  query_.AddFilterObject(4);
  query_.AddFilterValue("x");
  query_.SetSequence(9);
  _QNQuery copy(query_);
  // The sequence is not copied: 9 in the source, 0 in the copy.
  EXPECT_EQ(copy.GetSequence(), 0);
  ASSERT_EQ(copy.GetRequestCount(), 2);
  // Copied requests must point to the query that now holds them, not to the source.
  EXPECT_EQ(copy.GetRequest(1)->GetQuery(), &copy);
  EXPECT_EQ(copy.GetRequest(1)->GetResultPart()->GetObjectId(0), 2);
  EXPECT_EQ(copy.GetRequestCounter(), query_.GetRequestCounter());
  EXPECT_EQ(copy.GetScopeObjects()->values(), (std::vector<int32_t>{3}));
  EXPECT_EQ(copy.GetFilterCount(), 1);
}

TEST_F(QueryTest, AssignmentReplacesTheRequestsListsAndTree) {
  // The target starts out filled, so anything that assignment appended to instead of replacing
  // would show in the counts below.
  _QNQuery target("T", universe_.get());
  for (int32_t object : {5, 6, 7}) target.AddRequest()->GetResultPart()->AddObject(object, 0);
  target.AddScopeObject(8);
  target.AddFilterObject(9);
  target.AddFilterValue("old");
  ASSERT_NE(target.InitRequestTree(), 0);
  // Without items in the tree beforehand, the check that assignment empties it would prove
  // nothing.
  ASSERT_FALSE(target.GetTreeItemIds()->empty());

  query_.AddRequest()->GetResultPart()->AddObject(1, 0);
  query_.AddRequest()->GetResultPart()->AddObject(2, 0);
  query_.AddScopeObject(3);
  query_.AddFilterObject(4);
  query_.AddFilterValue("x");
  target = query_;

  ASSERT_EQ(target.GetRequestCount(), 2);
  EXPECT_EQ(Operators(target), Operators(query_));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(target.GetRequest(i)->GetQuery(), &target);
    EXPECT_EQ(target.GetRequest(i)->GetResultPart()->GetObjectId(0), i + 1);
  }
  EXPECT_EQ(target.GetRequestIds().Count(), 2);
  EXPECT_EQ(target.GetScopeObjects()->values(), (std::vector<int32_t>{3}));
  ASSERT_EQ(target.GetFilterCount(), 1);
  EXPECT_EQ(target.GetFilterObject(0), 4);
  QNString value;
  ASSERT_NE(target.GetFilterValue(0, value), nullptr);
  EXPECT_EQ(value.str(), "x");
  EXPECT_TRUE(target.GetTreeItemIds()->empty()) << "the old requests' tree is gone";

  // An assignment that cleared its lists before copying would empty the very query it reads from.
  const _QNQuery& same = target;
  target = same;
  EXPECT_EQ(target.GetRequestCount(), 2) << "assigning a query to itself keeps it";
}

TEST_F(QueryTest, ObjectPropertyOfResultObjects) {
  query_.AddRequest()->GetResultPart()->AddObject(1, 0);
  EXPECT_EQ(query_.HasObjectWithProperty(), 0);
  // The property is set after the object was added, and the next call sees it: the answer follows
  // the universe item, not a value kept from AddObject.
  universe_->Item(1)->versions_ = true;
  EXPECT_EQ(query_.HasObjectWithProperty(), 1);
}

}  // namespace
