// The "Query" stream byte for byte: a query with every kind of nested form
// (request, result objects, sorts, a condition with an aggregate operand,
// elements) is written and compared with the same stream spelled out field
// by field by an independent writer, then read back from those bytes.
#include <gtest/gtest.h>

#include "fake_universe.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "stream_helpers.h"
#include "tree_text.h"

namespace {

struct Built {
  std::unique_ptr<FakeUniverse> universe = MakeSalesUniverse();
  _QNQuery query{"Q", universe.get()};
  _QNRequest* request = nullptr;

  Built() {
    query.SetReservedText("rt");
    query.SetReservedNumber(77);
    query.SetHierarchyMode(0);
    query.SetDrillDepth(3);
    query.SetDrillOption(5);
    query.SetCustomScope(1);
    query.AddScopeObject(2);
    query.AddSecondaryScopeObject(3);
    query.AddFilterObject(4);
    query.AddFilterValue("v");
    request = static_cast<_QNRequest*>(query.AddRequest());
    request->SetComment("note");
    request->SetDuplicatesAllowed(0);
    request->SetReservedCode(3);

    auto* first = static_cast<_QNReqObject*>(request->ResultPart()->AddObject(1, 0));
    first->SetVisible(0);
    first->SetSortFlag(1);
    auto* second = static_cast<_QNReqObject*>(request->ResultPart()->AddObject(7, 0));
    second->SetMarker(2);
    request->SortPart()->AddSort(2, 0)->SetOrder(2);
    request->SortPart()->AddSort(7, 0)->SetOrder(1);

    _QNReqConditionPart& part = *request->ConditionPart();
    _QNReqConditionElement* leaf = AddLeaf(part, part.RootElement()->GetId(), 7);
    _QNReqCondition* condition = leaf->Condition();
    condition->SetOperatorRaw(kQNOpNotBetween);
    const int at = condition->AddOperand(kQNOperandAggregateSum);
    _QNReqConditionOperand* operand = condition->OperandAt(at);
    operand->AddValue("7");
    operand->AddGroupByObject(1);
    operand->AddCorrelationObject(2);
    operand->SetGroupByUsed(1);
    operand->SetCorrelationUsed(0);
  }
};

// The same query, written the way the stream's layout gives it.
std::vector<uint8_t> Expected(const Built& b) {
  OldStreamWriter w;
  w.L(5).S("rt").S("Q").W(b.query.GetIdCounter()).L(77);
  w.W(1);  // request count
  // Request: names, duplicates allowed, reserved flag, reserved numbers, reserved code 3 -> 4.
  w.S(*b.request->GetName()).S("Sales").S("note").W(0).W(1).L(0).L(0).W(4);
  // Result part: id, marker-2 byte, visible, second sort flag.
  w.L(2).L(1).B(0).B(0).B(1).L(7).B(1).B(1).B(0);
  // Sort part: id, 1 for ascending.
  w.L(2).L(2).B(0).L(7).B(1);
  // Condition part: one condition.
  w.L(1);
  // object id, kind, level, reserved flag, operator NOT_BETWEEN stored 15, link none stored 1,
  // secondary id 1, item id 2, secondary parent 0, item parent 1, element id 2.
  w.L(7).B(0).W(0).B(0).B(15).B(1).W(1).W(2).W(0).W(1).W(2);
  // One operand: type, values, GROUP BY ids, correlated ids, the two flags.
  w.L(1).B(kQNOperandAggregateSum).L(1).S("7").L(1).L(1).L(1).L(2).B(1).B(0);
  // Next element id, element count; the root (operator AND, depth 0, id 1, no parent, child 2),
  // then the leaf (no operator, depth 0, id 2, parent 1, no children).
  w.W(3).L(2);
  w.B(0).B(1).W(0).W(1).W(0).W(1).W(2);
  w.B(1).B(0).W(0).W(2).W(1).W(0);
  // Sub-request id, counters, nested sub-requests, combine operator.
  w.W(0).L(b.request->GetSubRequestCounter()).L(b.request->GetIndex()).W(0).W(6);
  // Scope objects, secondary scope objects, drill option, depth, custom scope.
  w.W(1).L(2).W(1).L(3).W(1).W(3).W(1);
  // Hierarchy marker (mode 0 -> 1), filter pairs, request counter.
  w.W(1).W(1).L(4).S("v").L(b.query.GetRequestCounter());
  return w.Bytes();
}

}  // namespace

TEST(QueryStreamLayout, Version5IsWrittenFieldByField) {
  Built b;
  const std::vector<uint8_t> expected = Expected(b);
  EXPECT_EQ(SaveBytes(b.query), expected);

  // The reader takes the spelled-out bytes to the same query.
  Built other;
  _QNQuery read("ignored", other.universe.get());
  QNMemoryStream stream(expected);
  QNArchive ar(stream, QNArchive::Direction::Load);
  ASSERT_TRUE(read.Read(ar).IsSuccess());
  EXPECT_EQ(stream.Remaining(), 0u);
  ASSERT_EQ(read.GetRequestCount(), 1);
  _QNRequest* r = read.RequestAt(0);
  EXPECT_EQ(r->GetReservedCode(), 3);
  EXPECT_EQ(r->GetDuplicatesAllowed(), 0);
  EXPECT_EQ(*r->GetComment(), "note");
  EXPECT_EQ(r->ResultPart()->GetObjectCount(), 2);
  EXPECT_EQ(r->ResultPart()->ObjectAt(1)->GetMarker(), 2);
  EXPECT_EQ(r->ResultPart()->ObjectAt(0)->IsVisible(), 0);
  EXPECT_EQ(r->SortPart()->SortAt(0)->GetOrder(), 2);
  EXPECT_EQ(r->SortPart()->SortAt(1)->GetOrder(), 1);
  const _QNReqCondition* condition = r->ConditionPart()->ConditionAt(0);
  ASSERT_NE(condition, nullptr);
  EXPECT_EQ(condition->GetOperator(), kQNOpNotBetween);
  EXPECT_EQ(condition->GetLink(), kQNLinkNone);
  EXPECT_EQ(condition->OperandAt(0)->GetType(), kQNOperandAggregateSum);
  EXPECT_EQ(condition->OperandAt(0)->IsGroupByUsed(), 1);
  EXPECT_EQ(condition->OperandAt(0)->IsCorrelationUsed(), 0);
  EXPECT_EQ(read.GetHierarchyMode(), 0);
  EXPECT_EQ(read.GetDrillDepth(), 3);
  EXPECT_EQ(SaveBytes(read), expected);
}
