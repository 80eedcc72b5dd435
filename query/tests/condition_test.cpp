// Conditions and operands: stored operator and link codes, operator arity
// and SetOperator's operand adjustment, operand stream forms per version.
#include <gtest/gtest.h>

#include "fake_universe.h"
#include "query/condition.h"
#include "query/request.h"
#include "stream_helpers.h"

namespace {

// Exercises a condition and its operands on their own, without a condition tree. RoundTrip carries
// most of the stream checks: it saves a condition, loads it under a request of a chosen version
// and returns the result attached to the fixture's request. The other tests call the setters
// directly and check operand counts, links and levels. Object ids are resolved through the
// universe, which is declared before the request because the request is built on it.
class ConditionTest : public ::testing::Test {
 protected:
  std::unique_ptr<FakeUniverse> universe_ = MakeSalesUniverse();
  _QNRequest request_{"R", universe_.get()};

  _QNReqCondition RoundTrip(const _QNReqCondition& condition, uint32_t readVersion = 5) {
    std::vector<uint8_t> bytes = SaveBytes(condition);
    _QNRequest reader("R", universe_.get());
    // The stream form is chosen by the version of the request that reads, so it has to be set
    // before the condition is loaded.
    reader.SetVersion(readVersion);
    _QNReqCondition read(&reader);
    EXPECT_TRUE(LoadBytes(bytes, read).IsSuccess());
    // The reader request ends with this function, so the condition is moved to the fixture's
    // request before it is returned.
    read.SetRequest(&request_);
    return read;
  }
};

TEST_F(ConditionTest, EveryOperatorCodeSurvivesAndStoresItsByte) {
  // Indexed by operator code. The two numberings drift apart from code 8 on, for example code 8 is
  // stored as 15 and code 9 as 8.
  const uint8_t stored[] = {0, 1, 2, 3, 4, 5, 6, 7, 15, 8, 9, 10, 11, 12, 13, 17, 16, 14};
  // Runs one past the last code: 18, like 0, is stored as 0 and comes back as 0.
  for (int32_t code = 0; code <= 18; ++code) {
    SCOPED_TRACE(code);
    int32_t expected = code >= 1 && code <= 17 ? code : 0;
    EXPECT_EQ(QNStoredOperator(code), code >= 1 && code <= 17 ? stored[code] : 0);
    _QNReqCondition condition(&request_);
    condition.SetOperatorRaw(code);
    EXPECT_EQ(RoundTrip(condition).GetOperator(), expected);
  }
  // An unknown stored byte reads as operator 0 instead of failing.
  EXPECT_EQ(QNOperatorFromStored(200), 0);
}

TEST_F(ConditionTest, LinksAreStoredAndReadBack) {
  struct Case {
    int32_t link;
    uint8_t stored;
  } cases[] = {{kQNLinkAnd, 0}, {kQNLinkOr, 2}, {kQNLinkNone, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(QNStoredLink(c.link), c.stored);
    EXPECT_EQ(QNLinkFromStored(c.stored), c.link);
  }
  // An unknown stored link falls back to AND.
  EXPECT_EQ(QNLinkFromStored(7), kQNLinkAnd);
}

TEST_F(ConditionTest, FieldsRoundTrip) {
  _QNReqCondition condition(&request_);
  // The second argument, 1, marks the object as a predefined condition, which has to survive the
  // stream along with the id.
  condition.SetObjectId(100, 1);
  condition.SetLink(kQNLinkOr);
  condition.SetLevel(3);
  condition.SetSecondaryId(5);
  condition.SetItemId(6);
  condition.SetSecondaryParentId(7);
  condition.SetItemParentId(8);
  condition.SetElementId(9);
  _QNReqCondition read = RoundTrip(condition);
  EXPECT_EQ(read.GetObjectId(), 100);
  EXPECT_TRUE(read.IsPredefinedCondition());
  EXPECT_EQ(read.GetLink(), kQNLinkOr);
  EXPECT_EQ(read.GetLevel(), 3);
  EXPECT_EQ(read.GetSecondaryId(), 5);
  EXPECT_EQ(read.GetItemId(), 6);
  EXPECT_EQ(read.GetSecondaryParentId(), 7);
  EXPECT_EQ(read.GetItemParentId(), 8);
  EXPECT_EQ(read.GetElementId(), 9);
  QNString name;
  EXPECT_EQ(read.GetObjectName(name), 1);
  EXPECT_EQ(name, "Recent");
}

TEST_F(ConditionTest, SetOperatorAdjustsOperands) {
  // The outer vector holds operands and the inner one the values of each. EQUAL takes one operand
  // with one value, BETWEEN two operands, IN_LIST one operand with many values, and NULL none.
  // Surplus ones are cut from the end, and a missing operand is added with a single empty value.
  struct Case {
    const char* what;
    int32_t from;
    std::vector<std::vector<const char*>> operands;
    int32_t to;
    std::vector<std::vector<const char*>> expected;
  } cases[] = {
      {"BETWEEN to EQUAL", kQNOpBetween, {{"1"}, {"9"}}, kQNOpEqual, {{"1"}}},
      {"IN_LIST to EQUAL", kQNOpInList, {{"a", "b", "c"}}, kQNOpEqual, {{"a"}}},
      {"EQUAL to BETWEEN", kQNOpEqual, {{"1"}}, kQNOpBetween, {{"1"}, {""}}},
      {"NULL to EQUAL", kQNOpNull, {}, kQNOpEqual, {{""}}},
      {"EQUAL to NULL", kQNOpEqual, {{"1"}}, kQNOpNull, {}},
      {"EQUAL to IN_LIST", kQNOpEqual, {{"1"}}, kQNOpInList, {{"1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _QNReqCondition condition(&request_);
    // Sets the starting operator before there are operands; the adjustment under test comes from
    // SetOperator further down.
    condition.SetOperatorRaw(c.from);
    for (const auto& values : c.operands) {
      int at = condition.AddOperand(kQNOperandConstant);
      for (const char* v : values) condition.OperandAt(at)->AddValue(v);
    }
    condition.SetOperator(c.to);
    EXPECT_EQ(condition.GetOperator(), c.to);
    ASSERT_EQ(condition.GetOperandCount(), static_cast<int>(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i) {
      QNStringList values;
      condition.GetOperandValues(values, static_cast<int>(i));
      ASSERT_EQ(values.Count(), static_cast<int>(c.expected[i].size()));
      for (size_t k = 0; k < c.expected[i].size(); ++k) EXPECT_EQ(values.At(static_cast<int>(k)), c.expected[i][k]);
    }
  }
}

TEST_F(ConditionTest, LevelAndLinkRules) {
  _QNReqCondition condition(&request_);
  condition.SetLevel(2);
  // The value fits two steps per level plus one for AND: 2 * 2 + 1.
  EXPECT_EQ(condition.GetPrecedence(), 5);  // AND at level 2
  condition.SetLink(kQNLinkNone);
  condition.SetNextLevel();
  // A condition without a link has no level to move on to, so the 2 set above drops to 0.
  EXPECT_EQ(condition.GetLevel(), 0);
  // Only a real link is flipped; NONE stays NONE.
  EXPECT_EQ(condition.ChangeLink(), kQNLinkNone);
  condition.SetLink(kQNLinkAnd);
  EXPECT_EQ(condition.ChangeLink(), kQNLinkOr);
  // There are no operands yet, so both deletes are refused.
  EXPECT_FALSE(condition.DeleteOperand(0));
  EXPECT_FALSE(condition.DeleteOperandsFrom(0));
  auto operand = std::make_unique<_QNReqConditionOperand>(&request_);
  // Index 0 does not exist while the list is empty. The caller still owns the operand, which is
  // why it passes get() here and release() only once the call is going to succeed.
  EXPECT_FALSE(condition.SetOperand(operand.get(), 0));  // refused: not taken over
  condition.AddOperand(kQNOperandConstant);
  EXPECT_TRUE(condition.SetOperand(operand.release(), 0));
  // Two operands, not one: SetOperand put the new one in beside the existing operand.
  EXPECT_EQ(condition.GetOperandCount(), 2);
}

TEST_F(ConditionTest, OperandStreamFollowsTheRequestVersion) {
  _QNReqCondition condition(&request_);
  condition.SetObjectId(7, 0);
  int at = condition.AddOperand(kQNOperandAggregateSum);
  _QNReqConditionOperand* operand = condition.OperandAt(at);
  operand->AddValue("7");
  operand->AddGroupByObject(1);
  operand->AddGroupByObject(999);  // gone from the universe: dropped on read
  operand->AddCorrelationObject(2);
  operand->SetGroupByUsed(1);
  operand->SetCorrelationUsed(1);
  operand->SetQuantifier(2);
  int empty = condition.AddOperand(kQNOperandConstant);
  condition.OperandAt(empty)->AddGroupByObject(1);  // not written without values

  _QNReqCondition v5 = RoundTrip(condition, 5);
  ASSERT_EQ(v5.GetOperandCount(), 2);
  EXPECT_EQ(v5.OperandAt(0)->GetGroupByObjects()->values(), (std::vector<int32_t>{1}));
  EXPECT_EQ(v5.OperandAt(0)->GetCorrelationObjects()->values(), (std::vector<int32_t>{2}));
  EXPECT_EQ(v5.OperandAt(0)->IsGroupByUsed(), 1);
  // The quantifier was set to 2 but is not carried by the stream, so it reads as 0.
  EXPECT_EQ(v5.OperandAt(0)->GetQuantifier(), 0);
  EXPECT_TRUE(v5.OperandAt(1)->GetGroupByObjects()->IsEmpty());
  QNString display;
  v5.OperandAt(0)->GetDisplayValue(display, 0);
  // For an aggregate operand the value "7" is an object id, and its display text is that object's
  // name.
  EXPECT_EQ(display, "Revenue");

  // A version-4 request has no id lists: the operand form ends with the values.
  condition.DeleteOperand(1);
  // With the empty second operand gone, the lists of the first one are the last bytes in the
  // stream.
  std::vector<uint8_t> bytes = SaveBytes(condition);
  _QNRequest old("R", universe_.get());
  old.SetVersion(4);
  _QNReqCondition read(&old);
  // The stream is set up by hand here so that its unread remainder can be measured after the read.
  QNMemoryStream stream(bytes);
  QNArchive ar(stream, QNArchive::Direction::Load);
  ASSERT_TRUE(read.Read(ar).IsSuccess());
  EXPECT_TRUE(read.OperandAt(0)->GetGroupByObjects()->IsEmpty());
  // The version-5 lists (4 + 8, 4 + 4 bytes) and two flag bytes were not consumed.
  EXPECT_EQ(stream.Remaining(), 22u);
}

TEST_F(ConditionTest, DisplayValueOfAVanishedObjectIsEmpty) {
  _QNReqConditionOperand operand(&request_);
  operand.SetType(kQNOperandObject);
  operand.AddValue("5");
  universe_->Remove(5);
  // Filled beforehand, so a call that leaves the string untouched fails the test.
  QNString display = "x";
  operand.GetDisplayValue(display, 0);
  EXPECT_TRUE(display.IsEmpty());
}

}  // namespace
