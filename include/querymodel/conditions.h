// The query-model interfaces of a request's conditions: the condition
// section (QNReqConditionPart) with its flat list, WHERE and HAVING lists and
// two trees; the nodes of the saved tree (QNReqConditionElement) and of the
// working tree (QNReqConditionItem); conditions (QNReqCondition) and their
// operands (QNReqConditionOperand).
//
// Node lookups of ids that are not in a map answer null; position lookups
// answer -1 or 0xffff; editing operations answer false, null or 0 when a node
// they need is missing.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/collections.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "querymodel/codes.h"
#include "querymodel/fwd.h"

// Both types appear below only as pointers, so a forward declaration is enough; code that calls
// through such a pointer needs the full class definition.
class QNRequest;
class QNUniverseItem;

// Values are text read by index, while GetValueObjectId offers an object id for the same kind of
// index. GetValueCount gives the bound for these lookups. The text getters return void, so a bad
// index cannot be told from their result; check the count first.
class QNReqConditionOperand : public QNObject {
 public:
  QNReqConditionOperand() = default;
  ~QNReqConditionOperand() override = default;
  [[nodiscard]] virtual int32_t GetType() const = 0;
  virtual void GetValues(QNStringList& out) const = 0;
  virtual void GetValue(QNString& out, int index) const = 0;
  virtual void GetDisplayValue(QNString& out, int index) const = 0;
  [[nodiscard]] virtual int GetValueCount() const = 0;
  virtual void SetValues(const QNStringList& values) = 0;
  virtual void SetType(int32_t type) = 0;
  virtual int AddValue(const QNString& value) = 0;
  [[nodiscard]] virtual int32_t GetValueObjectId(int index) const = 0;
  // By the operand codes, types 8 to 14 are the aggregate sub-queries; the other sub-query types,
  // 5 to 7, lie outside that range.
  [[nodiscard]] virtual bool IsAggregateSubQuery() const = 0;
  virtual void SetCondition(QNReqCondition* condition) = 0;
};

// A condition joins an object, an operator and a list of operands, and its link ties it to the
// condition before it. It also carries ids of nodes in the two trees, which is how the flat list
// and the trees refer to each other without owning one another.
class QNReqCondition : public QNObject {
 public:
  QNReqCondition() = default;
  ~QNReqCondition() override = default;
  [[nodiscard]] virtual QNRequest* GetRequest() const = 0;
  [[nodiscard]] virtual int32_t GetObjectId() const = 0;
  [[nodiscard]] virtual QNUniverseItem* GetObject() const = 0;
  // Name of the object or predefined condition `id` (0: the condition's own).
  virtual int GetObjectName(QNString& out, int32_t id, int32_t flag) const = 0;
  virtual int GetObjectName(QNString& out) const = 0;
  [[nodiscard]] virtual int32_t GetOperator() const = 0;
  // One of the kQNLink codes: 1 for no link, 2 for AND, 3 for OR.
  [[nodiscard]] virtual int32_t GetLink() const = 0;
  [[nodiscard]] virtual int GetOperandCount() const = 0;
  [[nodiscard]] virtual int32_t GetOperandType(int index) const = 0;
  // The list owns the operands through unique_ptr, so a caller must not delete what it finds
  // there. Its element class is only declared here, so calling a method on an entry needs the
  // concrete class definition.
  [[nodiscard]] virtual const QNReqOperandList* GetOperandList() const = 0;
  virtual int GetOperandValues(QNStringList& out, int index) const = 0;
  [[nodiscard]] virtual int16_t GetLevel() const = 0;
  [[nodiscard]] virtual QNReqConditionOperand* GetOperand(int index) const = 0;
  [[nodiscard]] virtual QNNodeId GetSecondaryId() const = 0;
  [[nodiscard]] virtual bool IsPredefinedCondition() const = 0;
  [[nodiscard]] virtual QNNodeId GetElementId() const = 0;
  virtual void SetElementId(QNNodeId id) = 0;
  virtual void CreateSubRequest() = 0;
  virtual void DeleteSubRequest() = 0;
  // CreateSubRequest returns nothing, so this is the way to reach the request it makes. Fetch the
  // pointer again after DeleteSubRequest instead of keeping an earlier one.
  [[nodiscard]] virtual QNRequest* GetSubRequest() const = 0;
  // Takes an operator code rather than reading the current operator, so a caller can compare the
  // old and the new operator before changing anything. Both answers come back through the
  // references.
  virtual void GetOperatorArity(int32_t code, uint16_t& count, int& isList) const = 0;
  virtual bool DeleteOperand(int index) = 0;
  virtual bool DeleteOperandsFrom(int index) = 0;
  // The two flags have the form of the isList answer of GetOperatorArity, one for the operator
  // being left and one for the operator being taken.
  virtual void TruncateValues(int oldIsList, int newIsList) = 0;
  virtual void SetObjectId(int32_t id, int32_t kind) = 0;
  // A string_view need not end in a zero byte and does not own its text. An implementation has to
  // respect its length and copy whatever it keeps.
  virtual void SetObject(std::string_view className, std::string_view objectName, int32_t kind,
                         int32_t flag) = 0;
  virtual void SetOperator(int32_t code) = 0;
  // The type comes first and the index second, and swapped arguments still compile.
  // SetOperandType(2, 0) asks for a prompt at operand 0, while SetOperandType(0, 2) addresses
  // operand 2 with a type that has no code.
  virtual void SetOperandType(int32_t type, int index) = 0;
  virtual int AddOperand(int32_t type) = 0;
  // Takes the operand over; false (and the operand not taken) when the
  // position is not below the count.
  virtual bool SetOperand(QNReqConditionOperand* operand, int index) = 0;
  virtual bool SetOperandValues(const QNStringList& values, int index) = 0;
  virtual void SetNextLevel() = 0;
  virtual void SetLevel(int16_t level) = 0;
  virtual void SetSecondaryId(QNNodeId id) = 0;
  virtual void SetItemId(QNNodeId id) = 0;
  virtual void SetLink(int32_t link) = 0;
  virtual void SetRequest(QNRequest* request) = 0;
  virtual int32_t ChangeLink() = 0;
};

// A node of the working tree. The part's item map owns it, and nodes refer to one another by id,
// so an id can outlive the node it names.
class QNReqConditionItem : public QNObject {
 public:
  QNReqConditionItem() = default;
  ~QNReqConditionItem() override = default;
  [[nodiscard]] virtual int32_t GetKind() const = 0;
  [[nodiscard]] virtual QNNodeId GetId() const = 0;
  [[nodiscard]] virtual int32_t GetConditionObjectId() const = 0;
  [[nodiscard]] virtual int32_t GetOperatorState() const = 0;
  [[nodiscard]] virtual QNReqCondition* GetCondition() const = 0;
  [[nodiscard]] virtual QNReqCondition* GetCondition(int ignored) const = 0;
  [[nodiscard]] virtual int16_t GetLevel() const = 0;
  [[nodiscard]] virtual QNReqConditionItem* GetParent() const = 0;
  [[nodiscard]] virtual QNReqConditionItem* GetChild(int index) const = 0;
  [[nodiscard]] virtual QNNodeId GetParentId() const = 0;
  [[nodiscard]] virtual QNNodeId GetChildId(int index) const = 0;
  [[nodiscard]] virtual int GetChildCount() const = 0;
  // The class codes are 1, 2 and 4. Mixed is a code of its own, not the sum of aggregate and
  // plain, which would be 3.
  virtual int32_t Classify(int recompute) = 0;
  virtual void SetKind(int32_t kind) = 0;
  virtual void SetId(QNNodeId id) = 0;
  virtual void SetOperatorState(int32_t state) = 0;
  virtual void SetCondition(QNReqCondition* condition) = 0;
  virtual void SetLevel(int16_t level) = 0;
  // The parent id and the parent's child ids describe the same edge from both ends. An edit must
  // leave the two in agreement, or walking up and walking down give different trees.
  virtual void SetParentId(QNNodeId id) = 0;
  virtual void ReplaceChildId(QNNodeId oldId, QNNodeId newId) = 0;
  virtual void AddChildId(QNNodeId id) = 0;
  virtual void RemoveChildId(QNNodeId id) = 0;
  virtual void DeleteSubtree() = 0;
};

// A node of the saved tree, owned by the part's element map. Its ids are looked up separately from
// those of the working tree, so the same number may name a node in both.
class QNReqConditionElement : public QNObject {
 public:
  QNReqConditionElement() = default;
  ~QNReqConditionElement() override = default;
  [[nodiscard]] virtual int32_t GetKind() const = 0;
  [[nodiscard]] virtual QNNodeId GetId() const = 0;
  [[nodiscard]] virtual int32_t GetOperator() const = 0;
  [[nodiscard]] virtual QNReqCondition* GetCondition() const = 0;
  [[nodiscard]] virtual int16_t GetDepth() const = 0;
  [[nodiscard]] virtual QNReqConditionElement* GetParent() const = 0;
  [[nodiscard]] virtual QNReqConditionElement* GetChild(int index) const = 0;
  [[nodiscard]] virtual QNNodeId GetParentId() const = 0;
  [[nodiscard]] virtual QNNodeId GetChildId(int index) const = 0;
  [[nodiscard]] virtual int GetChildCount() const = 0;
  virtual void SetKind(int32_t kind) = 0;
  virtual void SetId(QNNodeId id) = 0;
  virtual void SetOperator(int32_t op) = 0;
  virtual void SetCondition(QNReqCondition* condition) = 0;
  virtual void SetDepth(int16_t depth) = 0;
  virtual void SetParentId(QNNodeId id) = 0;
  [[nodiscard]] virtual bool Validate() const = 0;
  virtual QNReqConditionElement* AddNewChild() = 0;
  // The caller's list receives the ids of deleted nodes. Drop pointers to those nodes, since
  // erasing a map entry destroys the node.
  virtual bool RemoveChild(QNNodeId childId, QNNodeIdList* deleted) = 0;
  virtual bool DeleteChildren(QNNodeIdList* deleted) = 0;
  virtual bool MoveChildId(QNNodeId a, QNNodeId b) = 0;
};

// Holds the same conditions in several forms: flat lists with links, a working tree and a saved
// tree. The Build methods carry changes from one form to another, so after editing one form the
// others are stale until the matching conversion runs.
class QNReqConditionPart : public QNObject {
 public:
  QNReqConditionPart() = default;
  ~QNReqConditionPart() override = default;
  virtual void CheckConditions() = 0;
  [[nodiscard]] virtual QNReqConditionItem* GetItem(QNNodeId id) const = 0;
  virtual void BuildItemsFromLinks() = 0;
  virtual void BuildConditionsFromItems() = 0;
  virtual void BuildItemsFromConditions() = 0;
  virtual QNNodeId InsertItem(QNNodeId id) = 0;
  virtual void RemoveItem(QNNodeId id) = 0;
  [[nodiscard]] virtual int GetConditionCount(int32_t listType) const = 0;
  // The index counts within the list that listType selects: 1 is WHERE, 2 is the saved list, and
  // other values, such as 0 or 3, mean HAVING.
  [[nodiscard]] virtual QNReqCondition* GetCondition(int index, int32_t listType) const = 0;
  virtual QNReqCondition* AddCondition() = 0;
  // Takes the condition over.
  virtual QNReqCondition* AddCondition(QNReqCondition* condition) = 0;
  // Appends a copy.
  virtual bool AddCondition(const QNReqCondition& condition) = 0;
  virtual QNReqCondition* AddItemConditions(int position, QNReqConditionItem* item) = 0;
  virtual QNReqCondition* InsertCondition(int index, const QNReqCondition& condition) = 0;
  virtual bool DeleteCondition(int index, int32_t listType) = 0;
  virtual bool MoveCondition(int from, int to) = 0;
  [[nodiscard]] virtual QNReqConditionItem* GetRootItem() const = 0;
  virtual bool IsSplitNeeded() = 0;
  virtual bool ResetClauseLists() = 0;
  [[nodiscard]] virtual int GetWhereConditionCount() const = 0;
  [[nodiscard]] virtual int GetHavingConditionCount() const = 0;
  [[nodiscard]] virtual QNReqCondition* FindConditionByElementId(QNNodeId id) const = 0;
  virtual void MergeConditionLink(int destination, int source, int32_t listType) = 0;
  // Test for both failure answers before using the position: as an int, 0xffff is 65535, not -1.
  [[nodiscard]] virtual int FindConditionPosition(QNNodeId itemId, int32_t itemKind) const = 0;
  [[nodiscard]] virtual const QNReqItemMap* GetItemMap() const = 0;
  // The item map iterates by ascending id, so order has to come from this list. If it holds 7, 2,
  // 4, the map still yields 2, 4, 7.
  [[nodiscard]] virtual const QNNodeIdList* GetItemOrder() const = 0;
  [[nodiscard]] virtual QNNodeId GetConditionItemId(int index) const = 0;
  [[nodiscard]] virtual int FindItemPosition(QNNodeId id) const = 0;
  // Takes a position, whereas RaiseItemLevel takes an id. The integer types convert silently, so
  // translate an id with FindItemPosition first.
  virtual void LinkItem(int position) = 0;
  virtual void LinkChildren(int position) = 0;
  virtual void RaiseItemLevel(QNNodeId id) = 0;
  [[nodiscard]] virtual QNReqConditionItem* FindPreviousItem(int position, int precedence) const = 0;
  [[nodiscard]] virtual QNReqConditionItem* FindNextItem(int position, int precedence) const = 0;
  [[nodiscard]] virtual QNReqConditionItem* FindLeftChild(int position, int precedence) const = 0;
  [[nodiscard]] virtual QNReqConditionItem* FindRightChild(int position, int precedence) const = 0;
  [[nodiscard]] virtual QNRequest* GetRequest() const = 0;
  [[nodiscard]] virtual int16_t GetNextItemId() const = 0;
  // The counter must stay clear of ids in use, because the map holds one node per id. It is
  // signed, so it ends at 32767 although QNNodeId reaches 65535.
  virtual void SetNextItemId(int16_t id) = 0;
  [[nodiscard]] virtual QNReqConditionElement* GetElement(QNNodeId id) const = 0;
  [[nodiscard]] virtual QNReqConditionElement* GetRootElement() const = 0;
  [[nodiscard]] virtual const QNReqElementMap* GetElementMap() const = 0;
  virtual bool DeleteElement(QNNodeId id, QNNodeIdList* deleted) = 0;
  [[nodiscard]] virtual int16_t GetNextElementId() const = 0;
  virtual void SetNextElementId(int16_t id) = 0;
  // A move can also delete nodes, whose ids go to the list, so look elements up again by id
  // afterwards.
  virtual bool MoveElement(QNNodeId id, QNNodeId newParentId, int position, QNNodeIdList* deleted) = 0;
  [[nodiscard]] virtual int32_t GetOppositeOperator(int32_t op) const = 0;
};
