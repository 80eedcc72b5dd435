// _QNReqConditionPart: the condition section of one request. It holds the
// request's conditions three ways at once: the flat list (each condition
// with a link to the previous one and a bracket level), the saved tree of
// elements and the working tree of items. It derives the WHERE and HAVING
// lists from the flat list and, when an OR mixes plain and aggregate
// conditions, the split results of RepartitionTree.
//
// Ownership: the part owns the nodes of both trees (in its maps), every
// condition of its flat list, its trees and the conditions its items create
// before they reach the flat list (in its set of owned conditions); nodes and
// the flat list refer to conditions without owning them. A condition is
// deleted through the part only, which clears every node that still refers
// to it: deleting a leaf element deletes its condition that way, so an
// element leaves the map before it is destroyed. The WHERE, HAVING and split
// lists own their copies.
//
// Stream form, inside the request's form:
//   | field               | bytes | meaning                                  |
//   |---------------------|-------|------------------------------------------|
//   | n                   | 4     | number of saved conditions               |
//   | conditions          | ...   | n condition forms (only when n > 0)      |
//   | next element id     | 2     | (only when n > 0)                        |
//   | m                   | 4     | number of elements (only when n > 0)     |
//   | elements            | ...   | m element forms (only when n > 0)        |
// Writing first rebuilds the working tree from the saved tree and the flat
// list from the working tree, so that links, levels and ids follow the
// saved tree. Reading refuses duplicate element ids, parent/child cycles,
// elements the root does not reach or reaches twice, leaves without a
// condition and trees deeper than the recursive walks can take, with a
// failure status.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "groundlib/archive.h"
#include "query/condition.h"
#include "query/condition_tree.h"
#include "query/owned_list.h"
#include "querymodel/conditions.h"

class QNUniverseDictionary;

// Bounds of what a stream may hold in one condition part: node ids are 16
// bits, and the tree walks recurse once per level.
inline constexpr uint32_t kQNMaxStoredElements = 8192;
inline constexpr int kQNMaxConditionDepth = 512;

class _QNReqConditionPart : public QNReqConditionPart {
  QN_DECLARE_CLASS(_QNReqConditionPart)

 public:
  _QNReqConditionPart() = default;
  // Creates the root element (an AND node, id 1).
  explicit _QNReqConditionPart(QNRequest* request);
  _QNReqConditionPart(const _QNReqConditionPart&) = delete;
  // Copies the source's elements (leaves with their own condition copies)
  // and rebuilds both derived forms; the request is not copied.
  _QNReqConditionPart& operator=(const _QNReqConditionPart& source);
  ~_QNReqConditionPart() override;
  // A new part of `owner` copied from this one. This part's flat list is
  // first brought up to date from its working tree, as writing does: the
  // list is derived from that tree, so this part stays the same conditions.
  [[nodiscard]] std::unique_ptr<_QNReqConditionPart> CloneFor(QNRequest* owner) const;

  QNSuccess Read(QNArchive& ar) override;
  QNSuccess Write(QNArchive& ar) const override;

  // ---- virtual operations
  void CheckConditions() override;
  [[nodiscard]] QNReqConditionItem* GetItem(QNNodeId id) const override { return ItemAt(id); }
  void BuildItemsFromLinks() override;
  void BuildConditionsFromItems() override;
  void BuildItemsFromConditions() override;
  QNNodeId InsertItem(QNNodeId id) override;
  void RemoveItem(QNNodeId id) override;
  [[nodiscard]] int GetConditionCount(int32_t listType) const override;
  [[nodiscard]] QNReqCondition* GetCondition(int index, int32_t listType) const override;
  QNReqCondition* AddCondition() override;
  QNReqCondition* AddCondition(QNReqCondition* condition) override;
  bool AddCondition(const QNReqCondition& condition) override;
  QNReqCondition* AddItemConditions(int position, QNReqConditionItem* item) override;
  QNReqCondition* InsertCondition(int index, const QNReqCondition& condition) override;
  bool DeleteCondition(int index, int32_t listType) override;
  bool MoveCondition(int from, int to) override;
  [[nodiscard]] QNReqConditionItem* GetRootItem() const override { return RootItem(); }
  bool IsSplitNeeded() override;
  bool ResetClauseLists() override;
  [[nodiscard]] int GetWhereConditionCount() const override { return where_.Count(); }
  [[nodiscard]] int GetHavingConditionCount() const override { return having_.Count(); }
  [[nodiscard]] QNReqCondition* FindConditionByElementId(QNNodeId id) const override;
  void MergeConditionLink(int destination, int source, int32_t listType) override;
  [[nodiscard]] int FindConditionPosition(QNNodeId itemId, int32_t itemKind) const override;
  [[nodiscard]] const QNReqItemMap* GetItemMap() const override { return &items_; }
  [[nodiscard]] const QNNodeIdList* GetItemOrder() const override { return &itemOrder_; }
  [[nodiscard]] QNNodeId GetConditionItemId(int index) const override;
  [[nodiscard]] int FindItemPosition(QNNodeId id) const override;
  void LinkItem(int position) override;
  void LinkChildren(int position) override;
  void RaiseItemLevel(QNNodeId id) override;
  [[nodiscard]] QNReqConditionItem* FindPreviousItem(int position, int precedence) const override;
  [[nodiscard]] QNReqConditionItem* FindNextItem(int position, int precedence) const override;
  [[nodiscard]] QNReqConditionItem* FindLeftChild(int position, int precedence) const override;
  [[nodiscard]] QNReqConditionItem* FindRightChild(int position, int precedence) const override;
  [[nodiscard]] QNRequest* GetRequest() const override { return request_; }
  [[nodiscard]] int16_t GetNextItemId() const override { return nextItemId_; }
  void SetNextItemId(int16_t id) override { nextItemId_ = id; }
  [[nodiscard]] QNReqConditionElement* GetElement(QNNodeId id) const override { return ElementAt(id); }
  [[nodiscard]] QNReqConditionElement* GetRootElement() const override { return RootElement(); }
  [[nodiscard]] const QNReqElementMap* GetElementMap() const override { return &elements_; }
  bool DeleteElement(QNNodeId id, QNNodeIdList* deleted) override;
  [[nodiscard]] int16_t GetNextElementId() const override { return nextElementId_; }
  void SetNextElementId(int16_t id) override { nextElementId_ = id; }
  bool MoveElement(QNNodeId id, QNNodeId newParentId, int position, QNNodeIdList* deleted) override;
  [[nodiscard]] int32_t GetOppositeOperator(int32_t op) const override;

  // ---- plain members
  void RemoveAll();
  [[nodiscard]] int32_t GetConditionObjectId(int index) const;
  [[nodiscard]] const QNReqConditionList* GetConditionList() const { return &conditions_; }
  bool RemoveCondition(int index);
  [[nodiscard]] int GetSplitWhereCount() const { return splitWhere_.Count(); }
  [[nodiscard]] int GetSplitHavingCount() const { return splitHaving_.Count(); }
  [[nodiscard]] int GetSplitPartCount() const { return static_cast<int>(splitParts_.size()); }
  [[nodiscard]] QNReqCondition* GetSplitWhereCondition(int index) const;
  [[nodiscard]] QNReqCondition* GetSplitHavingCondition(int index) const;
  [[nodiscard]] _QNReqConditionPart* GetSplitPart(int index) const;
  bool RepartitionTree();
  bool BuildWorkingTree();
  bool BuildElementsFromItems();
  QNReqConditionElement* AddNewChild(QNNodeId elementId);
  QNReqConditionElement* AddSubLevel(QNNodeId elementId, int position, int opposite);
  [[nodiscard]] uint16_t GetChildIndex(QNNodeId elementId, QNNodeId childId) const;
  [[nodiscard]] QNNodeId GetConditionSecondaryId(int index) const;
  // The result and sort parts of the request, taken at construction.
  [[nodiscard]] QNReqResultPart* GetResultPart() const { return resultPart_; }
  [[nodiscard]] QNReqSortPart* GetSortPart() const { return sortPart_; }

  // ---- used by the nodes and the split (not for other callers)
  [[nodiscard]] _QNReqConditionItem* ItemAt(QNNodeId id) const;
  [[nodiscard]] _QNReqConditionElement* ElementAt(QNNodeId id) const;
  [[nodiscard]] _QNReqConditionItem* RootItem() const;
  [[nodiscard]] _QNReqConditionElement* RootElement() const;
  [[nodiscard]] _QNReqCondition* ConditionAt(int index) const;
  [[nodiscard]] bool HasItems() const { return !itemOrder_.empty(); }
  [[nodiscard]] QNUniverseDictionary* GetDictionary() const { return dictionary_; }
  // The next free ids; ids still in use (read from a stream or recorded by
  // conditions) are stepped over, so that no node replaces another.
  QNNodeId TakeNextElementId();
  QNNodeId TakeNextItemId();
  // Stores a node under its id (an item keeps the place of the one it
  // replaces in the item order) and answers it.
  _QNReqConditionItem* StoreItem(std::unique_ptr<_QNReqConditionItem> item);
  _QNReqConditionElement* StoreElement(std::unique_ptr<_QNReqConditionElement> element);
  // Takes a node out of the part and gives it to the caller (null when there
  // is none): the caller still reads it, and destroys it when done.
  std::unique_ptr<_QNReqConditionItem> TakeItem(QNNodeId id);
  std::unique_ptr<_QNReqConditionElement> TakeElement(QNNodeId id);
  // The element operation that removes a child: the part, as the owner of
  // both, deletes the child and, when the removal collapses it, the parent.
  bool RemoveElementChild(_QNReqConditionElement& element, QNNodeId childId, QNNodeIdList* deleted);
  [[nodiscard]] QNNodeId MovingElement() const { return movingElement_; }
  // A new empty condition of the request, owned by this part.
  _QNReqCondition* NewCondition();
  // Makes the part the condition's owner (idempotent) and re-owns it to the
  // request. A raw pointer is a hand-over: the interface's AddCondition and
  // the items that take a condition pass ownership that way.
  _QNReqCondition* AdoptCondition(_QNReqCondition* condition);
  _QNReqCondition* AdoptCondition(std::unique_ptr<_QNReqCondition> condition);
  // Deletes a condition this part owns: out of the saved list (the new first
  // entry gets link 1), out of every node, then freed.
  void DestroyCondition(_QNReqCondition* condition);
  [[nodiscard]] bool OwnsCondition(const _QNReqCondition* condition) const;
  int16_t AddElementChildren(_QNReqConditionItem* parent, _QNReqConditionElement* element, int start);
  void ClearItems();

 private:
  bool AddItemChildren(_QNReqConditionItem* item, _QNReqConditionElement* element, QNNodeId& nextLeafFree);
  void AddConditionItems(QNNodeId parentId);
  void DeleteClauseLists();
  void DeleteSplitResults();
  // Destroys every element, each leaf with its condition.
  void ClearElements();
  // The WHERE list for kQNConditionsWhere, else the HAVING list.
  QNOwnedList<_QNReqCondition>& ClauseList(int32_t listType);
  [[nodiscard]] const QNOwnedList<_QNReqCondition>& ClauseList(int32_t listType) const;
  // Gives up ownership of a condition the part owns (null otherwise).
  std::unique_ptr<_QNReqCondition> ReleaseCondition(_QNReqCondition* condition);
  // The split of the aggregate and plain conditions under a mixed OR.
  static bool HasMixedOr(_QNReqConditionItem* item);
  static void FindMixedOr(_QNReqConditionItem* item, QNNodeId& first, QNNodeId& second);
  bool SplitAtMixedOr(_QNReqConditionPart* source, _QNReqConditionItem* item);
  void FileSplitPart(std::unique_ptr<_QNReqConditionPart> copy, int32_t cls);
  void FileSplitConditions(_QNReqConditionPart* copy, QNOwnedList<_QNReqCondition>& into);
  [[nodiscard]] static std::unique_ptr<_QNReqConditionPart> MakeSplitCopy(const _QNReqConditionPart& source);
  QNSuccess CheckReadTree(QNArchive& ar) const;

  QNUniverseDictionary* dictionary_ = nullptr;
  QNRequest* request_ = nullptr;
  QNReqResultPart* resultPart_ = nullptr;
  QNReqSortPart* sortPart_ = nullptr;
  QNReqItemMap items_;
  QNNodeIdList itemOrder_;
  QNReqConditionList conditions_;
  QNOwnedList<_QNReqCondition> where_;
  QNOwnedList<_QNReqCondition> having_;
  int16_t nextItemId_ = 1;
  int16_t nextElementId_ = 1;
  std::vector<std::unique_ptr<_QNReqConditionPart>> splitParts_;
  QNOwnedList<_QNReqCondition> splitWhere_;
  QNOwnedList<_QNReqCondition> splitHaving_;
  std::unique_ptr<QNNodeIdList> linkItemIds_;
  QNNodeId movingElement_ = 0;
  QNReqElementMap elements_;
  // The conditions the part owns, by address.
  std::unordered_map<const _QNReqCondition*, std::unique_ptr<_QNReqCondition>> owned_;
};

QNArchive& operator>>(QNArchive& ar, _QNReqConditionPart*& out);
