// QNClsObjTreeList: the tree of a universe's classes with, under each class,
// its objects or its predefined conditions.
//
// Lists derived from it (the query panel's, its sort dialog's, the
// complex-condition wizard's) filter what is shown by overriding the hooks;
// in this class every hook shows everything. The list reads the universe
// through include/universe and never owns it; every id list it takes from
// the dictionary is given back as soon as it has been used, and an object
// list's filter goes back to the universe with that list.
//
// Display modes: 0 classes and objects, non-zero classes and predefined
// conditions. Each mode keeps its own memory of expanded classes and first
// visible node, so switching modes and back restores the view.
//
// Failure channel: a missing item, list, control or selection answers 0, -1,
// 1 (GetSelectionType's "no single type") or an empty result.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "objpick/mgr_tree_list.h"

class QNUniverse;
class QNUniverseDictionary;
class QNUniverseItem;
class QNUniverseObjectFilter;

// The bitmap of the class-and-object lists and the images it offers them.
inline constexpr int32_t kQNClsObjBitmap = 7002;
enum : int32_t {
  kQNImageClassClosed = 2,
  kQNImageClassOpen = 3,
  kQNImageDimension = 4,
  kQNImageDetail = 5,
  kQNImageMeasure = 6,
  kQNImageCondition = 30,
};

// Node style bits.
inline constexpr uint32_t kQNStyleItalic = 0x02;    // the item is not shown to users
inline constexpr uint32_t kQNStyleUnusable = 0x10;  // the user's access does not reach the item

// The class id that stays out of the top level unless the control was
// created with show-all set.
inline constexpr int32_t kQNHiddenTopClassId = 32700;
// Items of this type are treated as classes by the expanded-class memory,
// and an object under one gets no derived-object children.
inline constexpr int32_t kQNItemClassLike = 7;
// GetSelectionType's answer for no selection or several selected nodes.
inline constexpr int32_t kQNNoSingleSelection = 1;
// A date object carries at most this many derived objects.
inline constexpr int32_t kQNMaxDerivedObjects = 4;
// Sub-classes nested deeper than this are not shown: the tree is built
// recursively, and a universe file may chain classes without bound.
inline constexpr int32_t kQNMaxClassDepth = 256;

// Insert modes of AddItem.
enum : int32_t {
  kQNInsertLastChild = 0,
  kQNInsertAfter = 1,
  kQNInsertBefore = 2,
};

class QNClsObjTreeList : public QNMgrTreeList {
  QN_DECLARE_CLASS(QNClsObjTreeList)

 public:
  // The dictionary is taken from the universe once, here.
  QNClsObjTreeList(QNDialogState* owner, QNUniverse* universe);
  // Gives back any list (and its filter) a derived list still holds.
  ~QNClsObjTreeList() override;

  // Display mode. SetMode remembers the current mode's view first when asked,
  // then switches, fills the tree again and shows the first visible node the
  // new mode remembers.
  void SetMode(int32_t mode, int remember);
  void ShowConditions(int remember = 1);
  void ShowObjects(int remember = 1);
  // Owners may write the mode directly (the query panel does, then Refill).
  int32_t& DisplayMode() { return mode_; }
  [[nodiscard]] int32_t DisplayMode() const { return mode_; }
  // Non-zero: a class shows its predefined conditions and then its objects,
  // whatever the mode.
  void SetShowBoth(int both) { both_ = both; }
  // Non-zero: nodes of items the universe reports unavailable get
  // kQNStyleUnusable.
  void SetMarkUnusable(int on) { markUnusable_ = on; }

  // Rebuilds the tree; selects nodeToSelect, or when it is -1 the node that
  // now holds the item of the current node; restores the first visible node
  // remembered for the mode.
  void Refill(int32_t nodeToSelect = -1);
  // Keeps the current mode's first visible node and expanded classes.
  void RememberExpanded();
  [[nodiscard]] int IsRememberedExpanded(int32_t classId) const;

  // Inserts an item with its children (see the insert modes); -1 when the
  // control refuses the node.
  int32_t AddItem(QNUniverseItem* item, int32_t where, int32_t insertMode, int expand, int select,
                  int32_t selectArgument);
  // Under a dimension object whose owner is a class node: each detail of
  // that class whose dimension is this dimension, as last children.
  void AddDetails(int32_t node);
  // For a detail, the node holding its dimension object; -1 otherwise.
  [[nodiscard]] int32_t GetDimensionNode(const QNUniverseItem* item) const;
  // The nearest ancestor that is not an object node; -1 at the top.
  [[nodiscard]] int32_t GetOwnerNode(int32_t node) const;
  // The type of the node's item (0 when there is none).
  [[nodiscard]] int32_t GetNodeType(int32_t node) const;
  [[nodiscard]] int32_t GetCurrentNodeType() const { return GetNodeType(currentNode_); }
  void SetNodeStyle(const QNUniverseItem* item, int32_t node);
  // The id of the derived object a derived-object node shows, else the id of
  // the node's item.
  [[nodiscard]] int32_t GetNodeObjectId(int32_t node) const;
  [[nodiscard]] int HasDerivedNodes(int32_t node) const;
  [[nodiscard]] int32_t CountDerivedObjects(int32_t node) const;
  // The node is a derived-object node: it and its parent hold the same date object.
  [[nodiscard]] int IsNestedSameItem(int32_t node) const;
  [[nodiscard]] int32_t GetLastRootNode() const;

  // The universe item a node carries: null for none, and for a node this
  // list did not fill (another list may share the control).
  [[nodiscard]] QNUniverseItem* NodeItem(int32_t node) const;
  [[nodiscard]] int32_t CurrentNode() const { return currentNode_; }
  [[nodiscard]] QNUniverse* Universe() const { return universe_; }
  [[nodiscard]] QNUniverseDictionary* Dictionary() const { return dictionary_; }

  // Selection. GatherSelection copies the selected nodes (in the control's
  // order) and resets the cursor; it answers whether any is selected.
  int GatherSelection();
  // The type of the single selected node, which becomes the current node;
  // kQNNoSingleSelection for none or several.
  int32_t GetSelectionType();
  int IsClassSelected();
  int IsObjectSelected();
  int GetSelectedClass(QNUniverseItem*& out);
  int GetSelectedObject(QNUniverseItem*& out);
  // The current node's text for a class, object or condition; answers the type.
  int32_t GetSelectedText(QNString& out);
  // The first gathered node of the type (keepOnlyType: the others are dropped
  // from the selection); kQNNoSingleSelection when there is none.
  int32_t FindFirstSelected(int32_t type, int keepOnlyType);
  int32_t FindNextSelected(int32_t type, int32_t offset);
  int HasSelectedObject(int keepOnlyObjects);
  int GetFirstSelectedObject(QNUniverseItem*& out);
  int GetNextSelectedObject(QNUniverseItem*& out, int32_t offset);
  // The selected items (out may be null), without unusable ones when asked;
  // closeDescendants drops a node under another selected one and adds, after
  // a selected dimension, its accepted details; skipDerived leaves out
  // derived-object nodes. Answers whether anything is selected.
  int GetSelectedObjects(QNPtrList<QNUniverseItem>* out, int closeDescendants, int skipDerived, int dropUnusable);
  // Selects the node holding the item, expanding its ancestors; -1 when none.
  int32_t SelectItem(const QNUniverseItem* item);
  [[nodiscard]] const QNIntArray& Selection() const { return selection_; }

  // Hooks. The three list getters answer new lists (null: none) that the
  // caller gives back with ReleaseList; an object list holds its own filter
  // until then, however lists are nested.
  virtual QNIntList* GetChildClasses(int32_t classId);
  virtual QNIntList* GetClassObjects(int32_t classId);
  virtual QNIntList* GetClassConditions(int32_t classId);
  virtual void ReleaseList(QNIntList* list);
  // 1: keep every class in mode 0 / in the conditions mode without looking
  // for an accepted item under it.
  virtual int AcceptAllObjectClasses();
  virtual int AcceptAllConditionClasses();
  // 1: accept every object without asking AcceptObject. index (preset -1)
  // may name the qualification the universe's filter keeps.
  virtual int PrepareObjectFilter(int16_t& index);
  virtual int AcceptObject(int32_t objectId);
  virtual int AcceptAllConditions();
  virtual int AcceptCondition(int32_t conditionId);

 private:
  struct HeldFilter {
    QNIntList* list;
    QNUniverseObjectFilter* filter;
  };
  void Fill();
  int32_t InsertItem(QNUniverseItem* item, int32_t where, int32_t insertMode);
  int32_t AddObjects(int32_t node, int32_t classId);
  int32_t AddConditions(int32_t node, int32_t classId);
  void AddDerivedObjects(int32_t node, QNUniverseItem* item);
  void GiveDimensionFromTree(int32_t node, QNUniverseItem* item);
  void SetItemData(int32_t node, QNUniverseItem* item, int32_t normal, int32_t second, int32_t expanded);
  [[nodiscard]] int ModeIndex() const { return mode_ == 0 ? 0 : 1; }
  [[nodiscard]] bool IsObjectNode(int32_t node) const;
  [[nodiscard]] int32_t FindNodeOf(const QNUniverseItem* item) const;

  QNUniverse* universe_ = nullptr;
  QNUniverseDictionary* dictionary_ = nullptr;
  int32_t currentNode_ = 0;
  QNIntArray selection_;
  int32_t cursor_ = 0;
  int32_t mode_ = 0;
  int both_ = 0;
  int markUnusable_ = 0;
  QNIntArray expanded_[2];
  // Each object list taken and not yet given back, with its filter.
  std::vector<HeldFilter> filters_;
  int32_t topNode_[2] = {-1, -1};
  // Every item this list gave a node, so that a node's data is read as an
  // item only when it is one.
  std::unordered_set<std::uintptr_t> items_;
  // Nesting of the class being added / filtered, against kQNMaxClassDepth.
  int32_t addDepth_ = 0;
  int32_t filterDepth_ = 0;
};
