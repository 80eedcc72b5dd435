// The query panel's drop rule: every row of its table with the pane set's
// real drag state (sources, targets, modifiers, editor modes, the tree's
// selection), the refusals around it (permission off, one pane to the
// other, a tree that shows lists), and the feedback each action gives.
#include <functional>
#include <string>
#include <vector>

#include "query_panel_edit_fixture.h"

namespace qpan_edit_test {
namespace {

using Describe = std::function<QNDragDescriptor(QueryPanelEdit&)>;
using Prepare = std::function<void(QueryPanelEdit&)>;

constexpr QNDragKeys kNoKeys{};
constexpr QNDragKeys kCopy{.ctrl = true, .shift = false};
// In the drop table this modifier selects the swapping actions 6, 9 and 15, and a target that has
// nothing to swap with, such as the empty part of the result pane, gives 0.
constexpr QNDragKeys kExchange{.ctrl = false, .shift = true};
// With both modifiers held, exchange wins over copy: a condition dropped on another gives 15, the
// same as with exchange alone, and not the 16 that copy gives.
constexpr QNDragKeys kBoth{.ctrl = true, .shift = true};

// One row of the drop table. Source and target are functions because the table is built without a
// fixture; the test calls them once the query is open and the row's mode and selection are set, so
// they look up the items as they stand at that moment.
struct DropCase {
  std::string name;
  // Set before the selection is prepared. It decides what a drag from the tree can mean, so rows
  // with other sources mostly just use the objects mode.
  int editorMode;
  Prepare prepare;  // the tree's selection
  Describe source;
  Describe target;
  QNDragKeys keys;
  // The number Classify must return, with 0 for a refused drop. The expected feedback is derived
  // from it through EffectOf, so a row states its outcome only once.
  int action;
};

// The feedback of an action, as the drag shows it.
int EffectOf(int action) {
  // Only action 10 shows copy. Action 16 also needs the copy modifier, yet it falls to the default
  // and shows move, as do the additions from the tree such as 1 and 12. A new action number lands
  // in the default too, so one with other feedback needs its own case here.
  switch (action) {
    case 0:
      return kQNDropNone;
    case 10:
      return kQNDropCopy;
    case 6:
    case 9:
    case 15:
      return kQNDropExchange;
    default:
      return kQNDropMove;
  }
}

// The id is captured by value, because the returned function runs long after this call has ended.
Prepare Object(int32_t id) {
  return [id](QueryPanelEdit& t) { t.SelectObject(id); };
}
Prepare Class(int32_t id) {
  return [id](QueryPanelEdit& t) { t.SelectClass(id); };
}
Prepare Predefined(int32_t id) {
  return [id](QueryPanelEdit& t) { t.SelectCondition(id); };
}
// The rows share one fixture, so a selection made by an earlier row would still be there. Rows
// that don't drag from the tree clear it to show that their result doesn't need one.
const Prepare kNothing = [](QueryPanelEdit& t) { t.ClearTreeSelection(); };

// The same descriptor serves as source and as target. It names no node: what a drag from the tree
// carries is whatever the row's preparation selected, which is why that step has to come first.
const Describe kTree = [](QueryPanelEdit&) { return QueryPanelEdit::FromTree(); };
Describe Result(int index) {
  return [index](QueryPanelEdit& t) { return t.ResultItem(index); };
}
// The kind uses the same numbers as Tool: 0 for the sort and 5 for the second sort. The index is
// the result item that carries the mark, so Mark(1, 5) is the second sort mark on Customer.
Describe Mark(int index, int kind) {
  return [index, kind](QueryPanelEdit& t) { return t.ResultMark(index, kind); };
}
// A point on the pane that belongs to no item. It is a target of its own: an unshown object
// dropped here gives 1, while on a result item it gives 3.
const Describe kResultsOff = [](QueryPanelEdit& t) { return t.ResultPaneOff(); };
const Describe kConditionsOff = [](QueryPanelEdit& t) { return t.ConditionPaneOff(); };
// Finds the condition by its object id when the row runs, so the table doesn't depend on where the
// item sits in the condition tree.
Describe Leaf(int32_t objectId) {
  return [objectId](QueryPanelEdit& t) { return t.ConditionItem(t.LeafItem(objectId)); };
}
// k tells connectors with the same operator apart, starting at 0. The row that drops one connector
// on another needs it, as both of its ends are kQNLinkAnd.
Describe Connector(int32_t op, int k = 0) {
  return [op, k](QueryPanelEdit& t) { return t.ConditionItem(t.ConnectorItem(op, k)); };
}
Describe Tool(int kind) {
  return [kind](QueryPanelEdit&) { return QNPaneContainer::SortTool(kind); };
}

// The standard query's result items: 0 Year (ascending, rank 1), 1 Customer
// (second sort flag), 2 Revenue (descending, rank 2).
std::vector<DropCase> Cases() {
  const int objects = kQNEditorModeObjects;
  // In this mode the tree offers predefined conditions, so the accepting side is reversed for some
  // drags: a selected condition gives 27 on the conditions and 0 anywhere on the result objects.
  const int predefined = kQNEditorModeConditions;
  // The result often depends on the target's state as well as on the keys. Take Year's sort mark,
  // Mark(0, 0): on unsorted Customer it gives 11 without keys, 10 with copy and 0 with exchange.
  // On Revenue, which is sorted already, it gives 0 without keys, and only exchange onto Revenue's
  // own mark gives 9.
  return {
      // From the tree onto the result objects.
      {"an object onto a result item", objects, Object(kGender), kTree, Result(0), kNoKeys, 3},
      {"a class onto a result item", objects, Class(kClassCustomers), kTree, Result(0), kNoKeys, 3},
      {"an object already shown onto a result item", objects, Object(kYear), kTree, Result(0), kNoKeys, 0},
      {"an object onto the result pane", objects, Object(kGender), kTree, kResultsOff, kNoKeys, 1},
      {"a class onto the result pane", objects, Class(kClassTime), kTree, kResultsOff, kNoKeys, 1},
      {"an object already shown onto the result pane", objects, Object(kRevenue), kTree, kResultsOff, kNoKeys, 0},
      {"nothing selected onto the result pane", objects, kNothing, kTree, kResultsOff, kNoKeys, 0},
      // From the tree onto the conditions.
      {"an object onto a condition", objects, Object(kGender), kTree, Leaf(kCountry), kNoKeys, 14},
      {"an object onto a connector", objects, Object(kGender), kTree, Connector(kQNLinkOr), kNoKeys, 14},
      {"a class onto a condition", objects, Class(kClassCustomers), kTree, Leaf(kCountry), kNoKeys, 0},
      {"an object onto the conditions pane", objects, Object(kGender), kTree, kConditionsOff, kNoKeys, 12},
      {"a shown result object onto the conditions pane", objects, Object(kYear), kTree, kConditionsOff, kNoKeys,
       12},
      {"a class onto the conditions pane", objects, Class(kClassCustomers), kTree, kConditionsOff, kNoKeys, 0},
      // The tree with predefined conditions.
      {"a predefined condition onto a condition", predefined, Predefined(kYear2024), kTree, Leaf(kCountry),
       kNoKeys, 27},
      {"a predefined condition onto the conditions pane", predefined, Predefined(kYear2024), kTree,
       kConditionsOff, kNoKeys, 27},
      {"a predefined condition onto the result pane", predefined, Predefined(kYear2024), kTree, kResultsOff,
       kNoKeys, 0},
      {"a predefined condition onto a result item", predefined, Predefined(kYear2024), kTree, Result(0), kNoKeys,
       0},
      {"a class of predefined conditions onto the conditions pane", predefined, Class(kClassTime), kTree,
       kConditionsOff, kNoKeys, 0},
      // Onto the tree.
      {"a result item onto the tree", objects, kNothing, Result(1), kTree, kNoKeys, 2},
      {"a condition onto the tree", objects, kNothing, Leaf(kCountry), kTree, kNoKeys, 13},
      {"a predefined condition item onto the tree", objects, kNothing, Leaf(kWebOrders), kTree, kNoKeys, 28},
      {"a connector onto the tree", predefined, kNothing, Connector(kQNLinkOr), kTree, kNoKeys, 13},
      // Within the result objects.
      {"a result item onto another with exchange", objects, kNothing, Result(0), Result(2), kExchange, 6},
      {"a result item onto a sort mark with exchange", objects, kNothing, Result(1), Mark(0, 0), kExchange, 6},
      {"a result item onto the pane with exchange", objects, kNothing, Result(0), kResultsOff, kExchange, 0},
      {"a result item onto another", objects, kNothing, Result(0), Result(2), kNoKeys, 4},
      {"a result item onto the pane", objects, kNothing, Result(0), kResultsOff, kNoKeys, 4},
      {"a result item onto another with copy", objects, kNothing, Result(0), Result(2), kCopy, 0},
      // Within the conditions.
      {"a condition onto another with exchange", objects, kNothing, Leaf(kCountry), Leaf(kYear), kExchange, 15},
      {"a condition onto another with both modifiers", objects, kNothing, Leaf(kCountry), Leaf(kYear), kBoth, 15},
      {"a condition onto another with copy", objects, kNothing, Leaf(kCountry), Leaf(kYear), kCopy, 16},
      {"a condition onto another", objects, kNothing, Leaf(kCountry), Leaf(kYear), kNoKeys, 20},
      {"a condition onto a connector", objects, kNothing, Leaf(kCountry), Connector(kQNLinkOr), kNoKeys, 20},
      {"a condition onto itself", objects, kNothing, Leaf(kCountry), Leaf(kCountry), kNoKeys, 0},
      {"a condition onto the conditions pane", objects, kNothing, Leaf(kCountry), kConditionsOff, kNoKeys, 0},
      {"a connector onto a condition", objects, kNothing, Connector(kQNLinkAnd), Leaf(kYear), kNoKeys, 17},
      {"a connector onto another connector", objects, kNothing, Connector(kQNLinkAnd, 0),
       Connector(kQNLinkAnd, 1), kNoKeys, 17},
      // Sort marks.
      {"a sort mark onto a sort tool", objects, kNothing, Mark(0, 0), Tool(0), kNoKeys, 8},
      {"a second sort mark onto the tree", objects, kNothing, Mark(1, 5), kTree, kNoKeys, 8},
      {"a sort mark onto an unsorted item with copy", objects, kNothing, Mark(0, 0), Result(1), kCopy, 10},
      {"a sort mark onto an unsorted item", objects, kNothing, Mark(0, 0), Result(1), kNoKeys, 11},
      {"a sort mark onto a sorted item", objects, kNothing, Mark(0, 0), Result(2), kNoKeys, 0},
      {"a second sort mark onto an item without it", objects, kNothing, Mark(1, 5), Result(0), kNoKeys, 11},
      {"a sort mark onto a sort mark with exchange", objects, kNothing, Mark(0, 0), Mark(2, 0), kExchange, 9},
      {"a sort mark onto a sort mark", objects, kNothing, Mark(0, 0), Mark(2, 0), kNoKeys, 0},
      {"a sort mark onto an item with exchange", objects, kNothing, Mark(0, 0), Result(1), kExchange, 0},
      // Sort tools.
      {"the sort tool onto an unsorted item", objects, kNothing, Tool(0), Result(1), kNoKeys, 7},
      {"the sort tool onto a sorted item", objects, kNothing, Tool(0), Result(0), kNoKeys, 0},
      {"the second sort tool onto an item without it", objects, kNothing, Tool(5), Result(0), kNoKeys, 7},
      {"the second sort tool onto an item with it", objects, kNothing, Tool(5), Result(1), kNoKeys, 0},
      {"the sort tool onto the conditions pane", objects, kNothing, Tool(0), kConditionsOff, kNoKeys, 0},
      // From one pane to the other.
      {"a result item onto a condition", objects, kNothing, Result(0), Leaf(kCountry), kNoKeys, 0},
      {"a result item onto the conditions pane", objects, kNothing, Result(0), kConditionsOff, kNoKeys, 0},
      {"a condition onto a result item", objects, kNothing, Leaf(kCountry), Result(0), kNoKeys, 0},
      {"a condition onto the result pane", objects, kNothing, Leaf(kCountry), kResultsOff, kExchange, 0},
      {"a sort mark onto a condition", objects, kNothing, Mark(0, 0), Leaf(kCountry), kNoKeys, 0},
  };
}

// Runs all rows against one opened query. Each drag is begun, moved over its target and cancelled
// but never dropped, so the result items keep the order and sorts that the table's indexes rely
// on. A row that really dropped something would upset the rows after it.
TEST_F(QueryPanelEdit, EveryRowOfTheDropTableGivesItsActionAndFeedback) {
  OpenStandard();
  for (const DropCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A failed assertion leaves the whole test, so later rows don't run; the expectations below
    // let the loop go on.
    ASSERT_EQ(Panel().SetEditorMode(c.editorMode, 0), 1);
    c.prepare(*this);
    // Built only after the mode and the selection are in place, since the descriptors are looked
    // up in the live panes.
    const QNDragDescriptor source = c.source(*this);
    const QNDragDescriptor target = c.target(*this);
    EXPECT_EQ(Classify(source, target, c.keys), c.action);
    // The feedback the drag shows over the target.
    PaneSet().CancelDrag();
    // DragOver is given only the target, so the source has to be known from the drag begun here.
    ASSERT_TRUE(PaneSet().BeginDrag(source));
    EXPECT_EQ(PaneSet().DragOver(target, c.keys), EffectOf(c.action));
    // This call takes no keys, so it must follow DragOver, which has just passed them. For the
    // copy row with action 10 it must answer copy, although the same pair without keys is action
    // 11 and would show move.
    EXPECT_EQ(PaneSet().GetDropEffect(source, target), EffectOf(c.action));
    // Ends the drag so that the next row starts without one.
    PaneSet().CancelDrag();
  }
}

TEST_F(QueryPanelEdit, TheTreeIsNoDragSourceWhileTheEditorShowsAList) {
  OpenStandard();
  // A condition current on its operator part: the editor shows operators.
  QNConditionPaneItem* item = ConditionItems().ConditionItem(LeafItem(kCountry));
  ASSERT_NE(item, nullptr);
  Panel().SetCurrentItem(item);
  // Making the condition current comes first; the mark then picks its operator part, which decides
  // the lists that the editor can offer.
  item->SetMark(kQNPartOperator, 0);
  for (int mode : {kQNEditorModeOperators, kQNEditorModeOperands}) {
    SCOPED_TRACE(mode);
    // The editor may refuse a list for the current part. Such a mode is passed over, because the
    // checks below only mean something once the mode has been entered.
    if (Panel().SetEditorMode(mode, 0) != 1) continue;
    ASSERT_EQ(Panel().GetEditorMode(), mode);
    EXPECT_EQ(Classify(FromTree(), ResultPaneOff()), 0);
    EXPECT_EQ(Classify(FromTree(), ConditionPaneOff()), 0);
    // Drags inside the panes do not depend on the tree.
    EXPECT_EQ(Classify(ResultItem(0), ResultItem(2)), 4);
  }
  Panel().EndEdit();
}

TEST_F(QueryPanelEdit, WithoutTheEditQueryRightNothingIsDropped) {
  // Withdrawn before the query is opened, so the panel never works with the right granted.
  owner_.rights[kQNRightEditQuery] = 0;
  OpenStandard();
  ASSERT_EQ(Panel().CanEditQuery(), 0);
  // Gender isn't among the result objects, so with the right its drags onto the two panes would be
  // accepted. The zeros below therefore don't come from an empty or unsuitable selection.
  SelectObject(kGender);
  // The first six pairs are accepted when the right is there: in objects mode the drop table gives
  // them 1, 12, 4, 2, 13 and 7.
  const std::vector<std::pair<QNDragDescriptor, QNDragDescriptor>> drags = {
      {FromTree(), ResultPaneOff()},          {FromTree(), ConditionPaneOff()},
      {ResultItem(0), ResultItem(2)},         {ResultItem(0), FromTree()},
      {ConditionItem(LeafItem(kCountry)), FromTree()},
      {QNPaneContainer::SortTool(0), ResultItem(1)}, {ResultMark(0, 0), FromTree()},
  };
  for (const auto& [source, target] : drags) {
    EXPECT_EQ(Classify(source, target), 0);
    EXPECT_EQ(PaneSet().GetDropEffect(source, target), kQNDropNone);
  }
  // Classifying changes nothing by itself, so a full drag and drop is tried too and the result
  // list is compared with this copy.
  const std::vector<int32_t> before = ResultIds();
  EXPECT_FALSE(DragAndDrop(ResultItem(0), FromTree()));
  EXPECT_EQ(ResultIds(), before);
}

TEST_F(QueryPanelEdit, ASelectionOfSeveralNodesAddsWhenOneOfThemQualifies) {
  OpenStandard();
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  // The case needs a tree that can hold several selected nodes at once, so this is checked before
  // any are selected.
  ASSERT_TRUE(Tree().Tree()->IsMultipleSelection());
  // Year is shown already and would be refused alone, while Gender isn't. One object that can be
  // added is enough, so the pair gives the same 1 and 3 as Gender by itself.
  SelectNodes({NodeOf(Dictionary().GetObject(kYear)), NodeOf(Dictionary().GetObject(kGender))});
  EXPECT_EQ(Classify(FromTree(), ResultPaneOff()), 1);
  EXPECT_EQ(Classify(FromTree(), ResultItem(0)), 3);
  // Several objects make no one condition.
  EXPECT_EQ(Classify(FromTree(), ConditionPaneOff()), 0);
  SelectNodes({NodeOf(Dictionary().GetObject(kYear)), NodeOf(Dictionary().GetObject(kRevenue))});
  EXPECT_EQ(Classify(FromTree(), ResultPaneOff()), 0) << "both are shown already";
}

TEST_F(QueryPanelEdit, ADropCarriesTheActionOutAndAnswersWhetherItWasDone) {
  OpenStandard();
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  SelectObject(kGender);
  // Dropped on the pane and not on an item, the object goes to the end of the list, after Revenue.
  ASSERT_TRUE(DragAndDrop(FromTree(), ResultPaneOff()));
  EXPECT_EQ(ResultIds(), (std::vector<int32_t>{kYear, kCustomer, kRevenue, kGender}));
  EXPECT_EQ(ResultItemIds(), ResultIds());
  // Refused drops change nothing and answer false.
  EXPECT_FALSE(DragAndDrop(FromTree(), ResultPaneOff())) << "already shown";
  // The drop table gives 0 for a result item on the conditions pane, so Year must still be first
  // when the next drag takes item 0.
  EXPECT_FALSE(DragAndDrop(ResultItem(0), ConditionPaneOff()));
  EXPECT_EQ(ResultIds(), (std::vector<int32_t>{kYear, kCustomer, kRevenue, kGender}));
  // A result item dragged onto the tree goes with its sort.
  ASSERT_TRUE(DragAndDrop(ResultItem(0), FromTree()));
  EXPECT_EQ(ResultIds(), (std::vector<int32_t>{kCustomer, kRevenue, kGender}));
  // Year's sort entry has gone with it, and Revenue's is the only one left.
  EXPECT_EQ(SortKeys(), (std::vector<std::pair<int32_t, int32_t>>{{kRevenue, 2}}));
}

// The set is built with a null controller and must answer no action, no feedback and false without
// needing one. The descriptors still come from the fixture, as they only describe the two ends of
// the drag.
TEST_F(QueryPanelEdit, APaneSetWithoutControllerDropsAsPanelbaseDoes) {
  QNQueryPaneSet bare(nullptr);
  EXPECT_EQ(bare.ClassifyDrop(FromTree(), ResultPaneOff()), 0);
  EXPECT_EQ(bare.GetDropEffect(FromTree(), ResultPaneOff()), kQNDropNone);
  EXPECT_FALSE(bare.Drop(FromTree(), ResultPaneOff()));
}

}  // namespace
}  // namespace qpan_edit_test
