// QNQueryPaneSet: what a drop between the class-and-object tree, the
// result-objects pane (101), the conditions pane (102) and the sort tools
// does. A drop is classified by one table of rows (what is dragged, where
// it lands, a further rule, the action); the first row that matches gives
// the action, the action gives the feedback and the controller's operation.
#include <array>

#include "qpan/condition_pane.h"
#include "qpan/panel_list_objects.h"
#include "qpan/query_panel.h"
#include "qpan/query_panes.h"
#include "universe/universe_item.h"

namespace {

// Drop actions; the numbers are the controller's contract with its hosts.
enum DropAction : int {
  kNoAction = 0,
  kAppendObjects = 1,
  kDeleteObject = 2,
  kInsertObjects = 3,
  kMoveObject = 4,
  kSwapObjects = 6,
  kApplySort = 7,
  kRemoveSort = 8,
  kExchangeSorts = 9,
  kCopySort = 10,
  kMoveSort = 11,
  kAddCondition = 12,
  kDeleteCondition = 13,
  kInsertCondition = 14,
  kExchangeCondition = 15,
  kCopyCondition = 16,
  kRegroupConditions = 17,
  kMoveCondition = 20,
  kAddPredefined = 27,
  kDeleteConditionNode = 28,
};

// What is dragged.
enum class Dragged {
  Tree,             // the class-and-object tree's selection
  ResultItem,       // an item of the result-objects pane
  SortMark,         // a sort mark of a result item
  ConditionLeaf,    // a condition item
  ConditionNode,    // a connector item
  SortTool,         // one of the two sort tools
  Other,
};

// Where it lands.
enum class Landing {
  Tree,
  SortToolOrTree,
  ResultItem,               // any item of pane 101, on its marks too
  PlainResultItem,          // an item of pane 101 off its marks
  ResultSortMark,           // a sort mark of pane 101
  ResultPane,               // anywhere in pane 101
  ResultPaneElsewhere,      // pane 101 off every item
  ConditionItem,            // an item of pane 102
  OtherConditionItem,       // an item of pane 102 other than the one dragged
  ConditionPaneElsewhere,   // pane 102 off every item
  SortPlace,                // an item panelbase says takes a sort
};

// The further rule of a row.
enum class Rule {
  Always,
  TreeAddsResults,       // a class is selected, or the object may become a result object
  TreeMakesCondition,    // mode 1, an object that may be used in a condition
  PredefinedMode,        // mode 2
  DeletesPredefined,     // modes 1 and 2, a condition on a predefined condition
  DeletesCondition,      // modes 1 and 2
  Exchange,              // the exchange modifier
  Copy,                  // the copy modifier
  NoModifier,            // neither modifier
  CopiesSort,            // no exchange, the target carries no such mark, copy
  MovesSort,             // no exchange, the target carries no such mark
  SortPairAccepted,      // panelbase's check of a sort tool and its place
};

struct DropRow {
  Dragged source;
  Landing target;
  Rule rule;
  int action;
};

// First match wins.
constexpr std::array kDropTable{
    DropRow{Dragged::Tree, Landing::ResultItem, Rule::TreeAddsResults, kInsertObjects},
    DropRow{Dragged::Tree, Landing::ConditionItem, Rule::TreeMakesCondition, kInsertCondition},
    DropRow{Dragged::Tree, Landing::ConditionItem, Rule::PredefinedMode, kAddPredefined},
    DropRow{Dragged::Tree, Landing::ResultPaneElsewhere, Rule::TreeAddsResults, kAppendObjects},
    DropRow{Dragged::Tree, Landing::ConditionPaneElsewhere, Rule::TreeMakesCondition, kAddCondition},
    DropRow{Dragged::Tree, Landing::ConditionPaneElsewhere, Rule::PredefinedMode, kAddPredefined},
    DropRow{Dragged::ResultItem, Landing::Tree, Rule::Always, kDeleteObject},
    DropRow{Dragged::ConditionLeaf, Landing::Tree, Rule::DeletesPredefined, kDeleteConditionNode},
    DropRow{Dragged::ConditionLeaf, Landing::Tree, Rule::DeletesCondition, kDeleteCondition},
    DropRow{Dragged::ConditionNode, Landing::Tree, Rule::DeletesCondition, kDeleteCondition},
    DropRow{Dragged::ResultItem, Landing::ResultItem, Rule::Exchange, kSwapObjects},
    DropRow{Dragged::ResultItem, Landing::ResultPane, Rule::NoModifier, kMoveObject},
    DropRow{Dragged::ConditionLeaf, Landing::OtherConditionItem, Rule::Exchange, kExchangeCondition},
    DropRow{Dragged::ConditionLeaf, Landing::OtherConditionItem, Rule::Copy, kCopyCondition},
    DropRow{Dragged::ConditionLeaf, Landing::OtherConditionItem, Rule::Always, kMoveCondition},
    DropRow{Dragged::ConditionNode, Landing::OtherConditionItem, Rule::Always, kRegroupConditions},
    DropRow{Dragged::SortMark, Landing::SortToolOrTree, Rule::Always, kRemoveSort},
    DropRow{Dragged::SortMark, Landing::PlainResultItem, Rule::CopiesSort, kCopySort},
    DropRow{Dragged::SortMark, Landing::PlainResultItem, Rule::MovesSort, kMoveSort},
    DropRow{Dragged::SortMark, Landing::ResultSortMark, Rule::Exchange, kExchangeSorts},
    DropRow{Dragged::SortTool, Landing::SortPlace, Rule::SortPairAccepted, kApplySort},
};

// Feedback of the actions that are no plain move.
struct EffectRow {
  int action;
  int effect;
};
constexpr std::array kEffectTable{
    EffectRow{kCopySort, kQNDropCopy},
    EffectRow{kSwapObjects, kQNDropExchange},
    EffectRow{kExchangeSorts, kQNDropExchange},
    EffectRow{kExchangeCondition, kQNDropExchange},
};

// What the rules read, gathered once per classification.
struct DropFacts {
  const QNPaneContainer* container = nullptr;
  const QNDragDescriptor* source = nullptr;
  const QNDragDescriptor* target = nullptr;
  int editorMode = 0;
  bool exchange = false;
  bool copy = false;
  // The tree's selection.
  bool treeHasClass = false;        // a class among the selected nodes
  bool treeAddsResult = false;      // a selected object may become a result object
  bool treeSingleClass = false;     // the single selected node is a class
  bool treeMakesCondition = false;  // the single selected object may be used in a condition
  // The dragged condition item.
  bool sourceOnPredefined = false;
  // The target result item already carries the dragged mark's kind.
  bool targetHasMark = false;
};

[[nodiscard]] bool InModesOneOrTwo(int mode) {
  return mode == kQNEditorModeObjects || mode == kQNEditorModeConditions;
}

[[nodiscard]] bool Matches(Landing landing, const DropFacts& f) {
  const QNDragDescriptor& t = *f.target;
  const bool inResults = t.owner == kQNResultPaneId;
  const bool inConditions = t.owner == kQNConditionPaneId;
  const bool onItem = t.index >= 0;
  switch (landing) {
    case Landing::Tree:
      return t.owner == kQNDragOwnerTree;
    case Landing::SortToolOrTree:
      return t.owner == kQNDragOwnerTree || t.owner == kQNDragOwnerSortTool;
    case Landing::ResultItem:
      return inResults && onItem;
    case Landing::PlainResultItem:
      return inResults && onItem && !t.IsSortMark();
    case Landing::ResultSortMark:
      return inResults && onItem && t.IsSortMark();
    case Landing::ResultPane:
      return inResults;
    case Landing::ResultPaneElsewhere:
      return inResults && !onItem;
    case Landing::ConditionItem:
      return inConditions && onItem;
    case Landing::OtherConditionItem:
      return inConditions && onItem && t.index != f.source->index;
    case Landing::ConditionPaneElsewhere:
      return inConditions && !onItem;
    case Landing::SortPlace:
      return f.container->TakesSort(t);
  }
  return false;
}

[[nodiscard]] bool Holds(Rule rule, const DropFacts& f) {
  switch (rule) {
    case Rule::Always:
      return true;
    case Rule::TreeAddsResults:
      return f.treeHasClass || f.treeAddsResult;
    case Rule::TreeMakesCondition:
      return f.editorMode == kQNEditorModeObjects && !f.treeSingleClass && f.treeMakesCondition;
    case Rule::PredefinedMode:
      return f.editorMode == kQNEditorModeConditions;
    case Rule::DeletesPredefined:
      return InModesOneOrTwo(f.editorMode) && f.sourceOnPredefined;
    case Rule::DeletesCondition:
      return InModesOneOrTwo(f.editorMode);
    case Rule::Exchange:
      return f.exchange;
    case Rule::Copy:
      return f.copy;
    case Rule::NoModifier:
      return !f.exchange && !f.copy;
    case Rule::CopiesSort:
      return !f.exchange && !f.targetHasMark && f.copy;
    case Rule::MovesSort:
      return !f.exchange && !f.targetHasMark;
    case Rule::SortPairAccepted:
      return f.container->CheckSortPair(*f.source, *f.target);
  }
  return false;
}

[[nodiscard]] const QNPanelItem* PaneItemOf(const QNPaneContainer& container, const QNDragDescriptor& d) {
  const QNPane* pane = container.PaneById(d.owner);
  return pane && pane->Layout() ? pane->Layout()->Item(d.index) : nullptr;
}

[[nodiscard]] Dragged KindOf(const QNPaneContainer& container, const QNDragDescriptor& source) {
  if (source.owner == kQNDragOwnerTree) return Dragged::Tree;
  if (source.owner == kQNDragOwnerSortTool) return Dragged::SortTool;
  if (!source.IsItem()) return Dragged::Other;
  if (source.owner == kQNResultPaneId) return source.IsSortMark() ? Dragged::SortMark : Dragged::ResultItem;
  if (source.owner == kQNConditionPaneId) {
    const auto* item = dynamic_cast<const QNConditionPaneItem*>(PaneItemOf(container, source));
    if (!item || !item->GetElement()) return Dragged::Other;
    if (item->IsConnectorItem()) return Dragged::ConditionNode;
    if (item->IsConditionItem()) return Dragged::ConditionLeaf;
  }
  return Dragged::Other;
}

// The tree's selection as the rules see it.
void ReadTreeSelection(QNQueryPanel& panel, DropFacts& facts) {
  QNCOTreeList* tree = panel.GetTree();
  if (!tree || !tree->GatherSelection()) return;
  const QNIntArray nodes = tree->Selection();
  for (int32_t node : nodes) {
    const int32_t type = tree->GetNodeType(node);
    if (type == kQNItemClass) {
      facts.treeHasClass = true;
      continue;
    }
    const QNUniverseItem* item = panel.ResolveTreeNode(node);
    if (item && item->GetType() == kQNItemObject && item->CanBeResult() &&
        !panel.IsVisibleResultObject(item->GetId()))
      facts.treeAddsResult = true;
  }
  // The current node follows the single selection, as the operations read it.
  const int32_t single = tree->GetSelectionType();
  facts.treeSingleClass = single == kQNItemClass;
  if (single == kQNItemObject) {
    const QNUniverseItem* item = panel.ResolveTreeNode(tree->CurrentNode());
    facts.treeMakesCondition = item && item->GetType() == kQNItemObject && item->CanBeCondition();
  }
}

}  // namespace

int QNQueryPaneSet::ClassifyDrop(const QNDragDescriptor& source, const QNDragDescriptor& target) const {
  QNQueryPanel* panel = Panel();
  if (!panel || !panel->CanEditQuery()) return kNoAction;
  const Dragged dragged = KindOf(*this, source);
  const int mode = panel->GetEditorMode();
  if (dragged == Dragged::Tree) {
    // The tree is a source only while it shows classes with objects or
    // with predefined conditions; predefined conditions go to pane 102 only.
    if (!InModesOneOrTwo(mode)) return kNoAction;
    if (mode == kQNEditorModeConditions && target.owner != kQNConditionPaneId) return kNoAction;
  }
  // Nothing goes from one pane to the other.
  if ((source.owner == kQNResultPaneId && target.owner == kQNConditionPaneId) ||
      (source.owner == kQNConditionPaneId && target.owner == kQNResultPaneId))
    return kNoAction;

  DropFacts facts;
  facts.container = this;
  facts.source = &source;
  facts.target = &target;
  facts.editorMode = mode;
  facts.exchange = ExchangeModifier();
  facts.copy = CopyModifier();
  if (dragged == Dragged::Tree) {
    ReadTreeSelection(*panel, facts);
    if (mode == kQNEditorModeConditions && facts.treeSingleClass) return kNoAction;
  }
  if (dragged == Dragged::ConditionLeaf) {
    const auto* item = dynamic_cast<const QNConditionPaneItem*>(PaneItemOf(*this, source));
    facts.sourceOnPredefined = item && item->IsPredefinedCondition();
  }
  if (dragged == Dragged::SortMark) {
    if (const QNPanelItem* item = PaneItemOf(*this, target))
      facts.targetHasMark = source.sortKind == kQNSortKindSecond ? item->HasSecondSortMark()
                                                                  : item->SortMark() != kQNSortNone;
  }
  for (const DropRow& row : kDropTable)
    if (row.source == dragged && Matches(row.target, facts) && Holds(row.rule, facts)) return row.action;
  return kNoAction;
}

int QNQueryPaneSet::GetDropEffect(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  if (!Panel()) return DefaultDropEffect(source, target);
  const int action = ClassifyDrop(source, target);
  if (action == kNoAction) return kQNDropNone;
  for (const EffectRow& row : kEffectTable)
    if (row.action == action) return row.effect;
  return kQNDropMove;
}

bool QNQueryPaneSet::Drop(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  QNQueryPanel* panel = Panel();
  if (!panel) return DefaultDrop(source, target);
  const bool exchange = ExchangeModifier();
  const bool copy = CopyModifier();
  int done = 0;
  switch (ClassifyDrop(source, target)) {
    case kAppendObjects:
      done = panel->AppendTreeObjects(source, target);
      break;
    case kDeleteObject:
      done = panel->DeleteResultObject(source.index);
      break;
    case kInsertObjects:
      done = panel->InsertTreeObjects(source, target);
      break;
    case kMoveObject:
      done = panel->MoveResultObject(source, target);
      break;
    case kSwapObjects:
      done = panel->SwapResultObjects(source, target);
      break;
    case kApplySort:
      done = panel->ApplySort(source, target);
      break;
    case kRemoveSort:
      done = panel->RemoveSort(source);
      break;
    case kExchangeSorts:
      done = panel->ExchangeSorts(source, target);
      break;
    case kCopySort:
      done = panel->CopySort(source, target);
      break;
    case kMoveSort:
      done = panel->MoveSort(source, target);
      break;
    case kAddCondition:
      done = panel->AddCondition();
      break;
    case kDeleteCondition:
      done = panel->DeleteCondition(source.index);
      break;
    case kInsertCondition:
      done = panel->InsertCondition(target);
      break;
    case kExchangeCondition:
    case kCopyCondition:
    case kMoveCondition:
      done = panel->MoveCondition(source, target, exchange, copy);
      break;
    case kRegroupConditions:
      done = panel->RegroupConditions(source, target);
      break;
    case kAddPredefined: {
      // The tree's single selection, a predefined condition.
      QNCOTreeList* tree = panel->GetTree();
      if (tree && tree->DisplayMode() != 0 && tree->GetSelectionType() == kQNItemCondition) {
        const QNUniverseItem* condition = panel->ResolveTreeNode(tree->CurrentNode());
        if (condition && condition->GetType() == kQNItemCondition)
          done = panel->AddPredefinedCondition(condition->GetId());
      }
      break;
    }
    case kDeleteConditionNode:
      done = panel->DeleteConditionNode(source.index);
      break;
    default:
      break;
  }
  return done == 1;
}
