// Forward declarations of the query-model interfaces and of the concrete
// classes whose containers the interfaces hand out (node maps and lists).
// A container of std::unique_ptr owns its entries; one of raw pointers only
// refers to them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QNQuery;
class QNRequest;
class QNReqResultPart;
class QNReqObject;
class QNReqSortPart;
class QNReqSort;
class QNReqSubReqPart;
class QNSubReqObject;
class QNReqTreeItem;
class QNReqConditionPart;
class QNReqCondition;
class QNReqConditionOperand;
class QNReqConditionItem;
class QNReqConditionElement;

class _QNReqTreeItem;
class _QNReqCondition;
class _QNReqConditionItem;
class _QNReqConditionElement;
class _QNReqConditionOperand;

// Node ids of the combination tree and of both condition trees.
using QNNodeId = uint16_t;
// An ordered collection of node ids (a caller's collection of deleted ids,
// the item order, the tree's node ids).
using QNNodeIdList = std::vector<QNNodeId>;

using QNReqTreeItemMap = std::map<QNNodeId, std::unique_ptr<_QNReqTreeItem>>;
// A condition part owns the nodes of both its trees through these maps.
using QNReqItemMap = std::map<QNNodeId, std::unique_ptr<_QNReqConditionItem>>;
using QNReqElementMap = std::map<QNNodeId, std::unique_ptr<_QNReqConditionElement>>;
// The flat list of a part's saved conditions, in reading order; it does not
// own them (the part does).
using QNReqConditionList = std::vector<_QNReqCondition*>;
using QNReqOperandList = std::vector<std::unique_ptr<_QNReqConditionOperand>>;
