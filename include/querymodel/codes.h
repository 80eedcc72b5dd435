// The codes of the query model: combine operators of requests and
// combination-tree nodes, condition operators, links, operand types, the
// condition lists a condition part answers for, and the stream version.
//
// Every code here is a value the "Query" stream or a caller of the query
// interfaces relies on; the stored forms of operators and links differ from
// these in-memory values and are mapped by the condition streams.
#pragma once

#include <cstdint>

// The version of the "Query" stream this library writes; readers accept 1 to 5.
inline constexpr uint32_t kQNQueryVersion = 5;

// "No such position" answer of the 16-bit position lookups.
inline constexpr uint16_t kQNNoPosition = 0xFFFF;

// The most requests a query holds. The id counter is stored in two signed
// bytes and the combination tree numbers two nodes per request before
// setting the counter past them (2n + 1), so no more can be numbered.
inline constexpr int kQNMaxQueryRequests = (INT16_MAX - 1) / 2;

// How a request combines with the request before it (also the operator of a
// combination-tree operator node).
enum : int32_t {
  kQNCombineSubRequest = 0,   // a nested sub-request
  kQNCombineUnion = 1,
  kQNCombineMinus = 2,
  kQNCombineIntersection = 3,
  kQNCombineJoin = 4,         // copies of a split request, joined
  kQNCombineSynchro = 5,      // copies of a split request, synchronised
  kQNCombineFirst = 6,        // the first request (the tree's root)
};

// Condition operators; 1 to 14 are named by the RDBMS parameter keys.
enum : int32_t {
  kQNOpEqual = 1,
  kQNOpDiff = 2,
  kQNOpStrictSup = 3,
  kQNOpSup = 4,
  kQNOpStrictInf = 5,
  kQNOpInf = 6,
  kQNOpBetween = 7,
  kQNOpNotBetween = 8,
  kQNOpInList = 9,
  kQNOpNotInList = 10,
  kQNOpNull = 11,
  kQNOpNotNull = 12,
  kQNOpMatch = 13,
  kQNOpNotMatch = 14,
  kQNOpEachValue = 15,   // one select per value, intersected
  kQNOpExcept = 16,      // a select without the condition minus one with it
  kQNOpNoOperator = 17,
};

// Links of a condition to the previous one; also the operator states of
// working-tree items (1 is the top item) and the operators of saved-tree
// nodes (2 and 3).
enum : int32_t {
  kQNLinkNone = 1,
  kQNLinkAnd = 2,
  kQNLinkOr = 3,
};

// Operand types.
enum : int32_t {
  kQNOperandConstant = 1,
  kQNOperandPrompt = 2,
  kQNOperandObject = 3,
  kQNOperandObject2 = 4,
  kQNOperandSubQueryAll = 5,
  kQNOperandSubQueryAny = 6,
  kQNOperandSubQuery = 7,
  kQNOperandAggregateSum = 8,     // 8..14: aggregate sub-queries
  kQNOperandAggregateNone = 14,
  kQNOperandHostValue = 15,
  kQNOperandHostList = 16,
};

// The condition lists of a condition part.
enum : int32_t {
  kQNConditionsHaving = 0,  // also any other value
  kQNConditionsWhere = 1,
  kQNConditionsSaved = 2,
};

// Kinds of condition-tree nodes (items of the working tree, elements of the
// saved tree).
enum : int32_t {
  kQNNodeLeaf = 1,
  kQNNodeOperator = 2,
};

// Kinds of the objects a request uses (QNSubReqObject::GetKind).
enum : int32_t {
  kQNUsedAsResult = 0,
  kQNUsedAsCondition = 1,
  kQNUsedAsSort = 2,
};

// Classes of QNReqConditionItem::Classify.
enum : int32_t {
  kQNClassAggregate = 1,
  kQNClassPlain = 2,
  kQNClassMixed = 4,
};
