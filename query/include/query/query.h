// _QNQuery: a whole query of the query-technique data provider: requests in
// combination order, the request-combination tree built from their chain,
// the scope of analysis and the (object, value) filter pairs. It owns its
// requests and tree nodes, not its universe.
//
// "Query" stream form; [v>n]: only when the stored version is above n:
//   | #  | bytes  | field                                                    |
//   |----|--------|----------------------------------------------------------|
//   | 1  | 4      | version (5)                                              |
//   | 2  | s      | reserved text (4-byte length and bytes)                  |
//   | 3  | s      | name                                                     |
//   | 4  | 2      | id counter (signed)                                      |
//   | 5  | 4      | reserved number                                          |
//   | 6  | 2      | request count, then each request's form                  |
//   | 7  | 2 + 4n | scope objects: count, then each object id                |
//   | 8  | 2 + 4n | secondary scope objects: count, then each object id      |
//   | 9  | 2      | drill option: 0 when 0, else 1                           |
//   | 10 | 2      | drill depth                                              |
//   | 11 | 2      | custom scope: 0 or 1                                     |
//   | 12 | 2      | hierarchy marker: 0 when the mode is 1, else 1 [v>1]     |
//   | 13 | 2 + .. | filter pairs: count, then per pair 4 object id, s value [v>2] |
//   | 14 | 4      | request counter [v>3]                                    |
// Readers accept versions 1 to 5 and refuse others with a failure status, as
// they refuse more requests than a query holds (kQNMaxQueryRequests);
// what a version lacks keeps its constructed default; after reading the
// version is 5. Writing builds the whole form before the target gets any of
// it: a target that refuses bytes gets none, and Write answers failure.
#pragma once

#include <cstdint>
#include <memory>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "groundlib/collections.h"
#include "query/owned_list.h"
#include "querymodel/query.h"
#include "querymodel/conditions.h"

class QNUniverse;
class QNUniverseDictionary;
class QNUniverseHierarchyProvider;
class _QNRequest;
class _QNReqTreeItem;

class _QNQuery : public QNQuery {
  QN_DECLARE_CLASS(_QNQuery)

 public:
  _QNQuery();
  // A universe without a hierarchy provider is accepted: the scope of
  // analysis then stays as the user set it.
  _QNQuery(const QNString& name, QNUniverse* universe);
  _QNQuery(const _QNQuery& other);
  _QNQuery& operator=(const _QNQuery& source);
  ~_QNQuery() override;

  QNSuccess Read(QNArchive& ar) override;
  QNSuccess Write(QNArchive& ar) const override;

  int32_t SetSequence(int32_t sequence) override { return sequence_ = sequence; }
  [[nodiscard]] int32_t GetSequence() const override { return sequence_; }
  [[nodiscard]] int GetCheckFlag() const override { return checkFlag_; }
  int SetCheckFlag(int flag) override { return checkFlag_ = flag; }
  QNRequest* AddRequest() override;
  uint16_t AddRequest(const QNRequest& request) override;
  QNRequest* InsertRequestCopy(int position, const QNRequest& request) override;
  QNRequest* InsertRequest(int position) override;
  [[nodiscard]] QNRequest* GetRequest(int index) const override;
  [[nodiscard]] uint32_t GetVersion() const override { return version_; }
  [[nodiscard]] int GetRequestCount() const override { return requests_.Count(); }
  void DeleteRequest(int index) override;
  [[nodiscard]] const QNString* GetName() const override { return &name_; }
  [[nodiscard]] QNUniverse* GetUniverse() const override { return universe_; }
  void SetUniverse(QNUniverse* universe) override { universe_ = universe; }
  void SetVersion(uint32_t version) override { version_ = version; }
  int InitRequestTree() override;
  void AddHierarchy(int32_t hierarchyId) override;
  void DeleteHierarchy(int32_t hierarchyId) override;
  void RecomputeScope() override;
  [[nodiscard]] int32_t GetHierarchy(int index) const override;
  [[nodiscard]] int GetHierarchyNumber() const override { return usedHierarchies_.Count(); }
  QNIntList* GetScopeObjects() override { return &scope_; }
  [[nodiscard]] uint16_t GetDrillDepth() const override { return drillDepth_; }
  [[nodiscard]] int IsCustomScope() const override { return customScope_; }
  int IsCompatibleObject(int32_t objectId) override;
  void RemoveScopeObject(int32_t objectId) override { scope_.RemoveAt(scope_.IndexOf(objectId)); }
  [[nodiscard]] int32_t GetRequestCounter() const override { return requestCounter_; }
  [[nodiscard]] int HasObjectWithProperty() const override;
  [[nodiscard]] QNReqTreeItem* GetTreeItem(QNNodeId id) const override;
  void RemoveTreeItem(QNNodeId id) override;
  [[nodiscard]] const QNReqTreeItemMap* GetTreeItemMap() const override { return &treeItems_; }
  [[nodiscard]] const QNNodeIdList* GetTreeItemIds() const override { return &treeIds_; }
  QNReqTreeItem* GetRootRequest() override;
  void MergeRequestLink(int destination, int source) override;
  [[nodiscard]] int FindRequestByNodeId(QNNodeId id, int operatorNode) const override;
  [[nodiscard]] int FindTreeItemPosition(QNNodeId id) const override;
  void LinkTreeItem(int position) override;
  void RelinkTreeNeighbours(int position) override;
  void RaiseTreeItem(QNNodeId id) override;
  [[nodiscard]] QNReqTreeItem* FindPreviousTreeItem(int position, int precedence) const override;
  [[nodiscard]] QNReqTreeItem* FindNextTreeItem(int position, int precedence) const override;
  [[nodiscard]] QNReqTreeItem* FindLeftTreeParent(int position, int precedence) const override;
  [[nodiscard]] QNReqTreeItem* FindRightTreeParent(int position, int precedence) const override;
  void AddFilterObject(int32_t objectId) override;
  void AddFilterValue(const QNString& value) override;
  [[nodiscard]] int32_t GetFilterObject(int index) const override;
  QNString* GetFilterValue(int index, QNString& out) const override;
  [[nodiscard]] int GetFilterValueCount() const override { return filterObjects_.Count(); }
  void ReleaseFilters() override;

  // ---- plain members
  [[nodiscard]] QNUniverseDictionary* GetDictionary() const { return dictionary_; }
  QNString* FindFilterValue(int32_t objectId, QNString& out) const;
  [[nodiscard]] int IsFilterObject(int32_t objectId) const { return filterObjects_.Contains(objectId) ? 1 : 0; }
  [[nodiscard]] int GetFilterCount() const { return filterObjects_.Count(); }
  // A new condition "object = value" for filter pair i, for the caller to keep.
  [[nodiscard]] std::unique_ptr<QNReqCondition> GetFilterCondition(int index) const;
  int SyncConditions();
  void SetHierarchyMode(int32_t mode) { hierarchyMode_ = mode; }
  [[nodiscard]] int32_t GetHierarchyMode() const { return hierarchyMode_; }
  void SetDrillDepth(uint16_t depth) { drillDepth_ = depth; customScope_ = 0; }
  [[nodiscard]] int32_t GetDrillOption() const { return drillOption_; }
  void SetDrillOption(int32_t option) { drillOption_ = option; }
  void SetCustomScope(int custom) { customScope_ = custom ? 1 : 0; }
  int ApplyScope();
  void ComputeHierarchies();
  void ComputeScope();
  void RebuildUsedHierarchies();
  void CollectRequestObjects();
  [[nodiscard]] int IsInScope(int32_t objectId, int secondary) const;
  [[nodiscard]] int IsInSomeResult(int32_t objectId);
  [[nodiscard]] int IsDrillableObject(int32_t objectId) const { return drillable_.Contains(objectId) ? 1 : 0; }
  [[nodiscard]] int GetDrillableObjectCount() const { return drillable_.Count(); }
  [[nodiscard]] int32_t GetDrillableObject(int index) const;
  void ClearScope() { scope_.Clear(); secondaryScope_.Clear(); }
  uint16_t AddScopeObject(int32_t objectId);
  void AddSecondaryScopeObject(int32_t objectId) { secondaryScope_.Append(objectId); }
  [[nodiscard]] QNIntList* GetSecondaryScopeObjects() { return &secondaryScope_; }
  [[nodiscard]] QNUniverseHierarchyProvider* GetHierarchyProvider() const { return hierarchyProvider_; }
  [[nodiscard]] const QNString& GetReservedText() const { return reservedText_; }
  void SetReservedText(const QNString& text) { reservedText_ = text; }
  [[nodiscard]] int32_t GetReservedNumber() const { return reservedNumber_; }
  void SetReservedNumber(int32_t number) { reservedNumber_ = number; }
  [[nodiscard]] int16_t GetIdCounter() const { return idCounter_; }
  void SetIdCounter(int16_t counter) { idCounter_ = counter; }
  [[nodiscard]] const QNIntList& GetRequestIds() const { return requestIds_; }
  [[nodiscard]] _QNRequest* RequestAt(int index) const { return requests_.At(index); }
  [[nodiscard]] _QNReqTreeItem* TreeItemAt(QNNodeId id) const;
  // Used by the tree's nodes: takes a node out of the map and the node ids
  // and hands it to the caller, and deletes the request a node stands for.
  [[nodiscard]] std::unique_ptr<_QNReqTreeItem> DetachTreeItem(QNNodeId id);
  void DeleteRequestOfNode(QNNodeId id, bool operatorNode);

 private:
  // Null when the query already holds kQNMaxQueryRequests requests.
  [[nodiscard]] std::unique_ptr<_QNRequest> NewRequest();
  [[nodiscard]] bool IsFull() const { return requests_.Count() >= kQNMaxQueryRequests; }
  void ClearTree();
  QNSuccess WriteFields(QNArchive& ar) const;
  // Removes request i without marking the tree for a rebuild (the tree's
  // own editing keeps itself in step).
  void RemoveRequestAt(int index);

  QNUniverse* universe_ = nullptr;
  QNString reservedText_;
  QNUniverseDictionary* dictionary_ = nullptr;
  QNUniverseHierarchyProvider* hierarchyProvider_ = nullptr;
  QNOwnedList<_QNRequest> requests_;
  QNIntList requestIds_;
  uint32_t version_ = kQNQueryVersion;
  QNString name_;
  int16_t idCounter_ = 0;
  int32_t reservedNumber_ = 0;
  QNIntList usedHierarchies_;
  QNReqTreeItemMap treeItems_;
  QNNodeIdList treeIds_;
  QNIntList drillable_;
  uint16_t drillDepth_ = 0;
  QNIntList scope_;
  QNIntList secondaryScope_;
  int32_t drillOption_ = 1;
  int32_t customScope_ = 0;
  int32_t hierarchyMode_ = 0;
  int32_t checkFlag_ = 0;
  QNIntList filterObjects_;
  QNStringList filterValues_;
  // The filter slot whose object was added again: the next value added
  // replaces its value, so that objects and values stay paired.
  int pendingFilterSlot_ = -1;
  int32_t requestCounter_ = 0;
  int32_t sequence_ = 0;
  // Set when requests were added, inserted or deleted since the tree was built.
  bool treeStale_ = true;
};

QNArchive& operator>>(QNArchive& ar, _QNQuery*& out);
// The "Query" stream operators (archive mode 6). They answer the stream;
// callers that need the status read and write through an archive with
// _QNQuery::Read and _QNQuery::Write. A write that fails leaves the stream
// without any byte of the form.
QNByteStream& operator>>(QNByteStream& stream, _QNQuery& query);
QNByteStream& operator<<(QNByteStream& stream, const _QNQuery& query);
