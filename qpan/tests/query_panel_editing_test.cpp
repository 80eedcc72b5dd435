// The query panel's editing of result objects, sorts and conditions on the
// sample retail universe: what each operation does to the working query and
// that the panes show the model afterwards.
#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "query_panel_edit_fixture.h"

namespace qpan_edit_test {
namespace {

using Keys = std::vector<std::pair<int32_t, int32_t>>;
using Ids = std::vector<int32_t>;

// The ids of the conditions under `element`, depth first, with "(" and ")"
// (as 0 and -1) around each operator node.
void Shape(const _QNReqConditionElement* element, Ids& out) {
  // A leaf contributes just its object id and a node's operator is not recorded, so an AND and an
  // OR over the same children give the same list. The standard tree reads 0, 301, 1101, 0, 101,
  // 103, -1, -1.
  if (element->IsLeaf()) {
    out.push_back(element->Condition()->GetObjectId());
    return;
  }
  out.push_back(0);
  for (int i = 0; i < element->GetChildCount(); ++i) Shape(element->Child(i), out);
  // The closing mark keeps different nestings apart. Without it, a last child inside an inner node
  // and the same child standing right after that node would give equal lists.
  out.push_back(-1);
}

// ---- result objects -------------------------------------------------------------

TEST_F(QueryPanelEdit, TheResultPaneShowsTheVisibleObjectsWithTheirMarks) {
  // StandardQuery sorts Year and Revenue and sets the second sort flag on the object at position
  // 1, Customer. Customer is therefore expected to carry the second mark while its ordinary mark
  // stays at none.
  OpenStandard();
  EXPECT_EQ(ResultItemIds(), (Ids{kYear, kCustomer, kRevenue}));
  EXPECT_EQ(ResultItems().Item(0)->SortMark(), kQNSortAscending);
  EXPECT_EQ(ResultItems().Item(1)->SortMark(), kQNSortNone);
  EXPECT_TRUE(ResultItems().Item(1)->HasSecondSortMark());
  EXPECT_EQ(ResultItems().Item(2)->SortMark(), kQNSortDescending);
  EXPECT_EQ(ResultItems().Item(0)->Label(), QNString("Year"));
}

// Pane items count visible objects while the model counts hidden ones too, so an item index has to
// be translated before it is used on the result part. This test fails if an operation passes the
// pane's index straight through.
TEST_F(QueryPanelEdit, ItemsNameTheVisibleObjectsWhenHiddenOnesStandBetween) {
  auto query = StandardQuery();
  _QNReqResultPart* results = query->RequestAt(0)->ResultPart();
  // Year, (Country hidden), Customer, Revenue
  results->InsertObject(kCountry, 1, 0);
  // Position 1 is the Country just inserted. From here the model holds Year, Country, Customer,
  // Revenue at 0 to 3 and the pane shows Year, Customer, Revenue at 0 to 2, so the two numberings
  // part after Year.
  results->ObjectAt(1)->SetVisible(0);
  Open(std::move(query));
  ASSERT_EQ(ResultItemIds(), (Ids{kYear, kCustomer, kRevenue}));
  // Item 1 is Customer, not the hidden Country.
  ASSERT_EQ(Panel().DeleteResultObject(1), 1);
  // Three of the four model objects are left and Country still stands at 1, which shows that item
  // 1 was taken as Customer at model position 2.
  EXPECT_EQ(Results().GetObjectCount(), 3);
  EXPECT_EQ(Results().GetObjectId(1), kCountry);
  EXPECT_EQ(ResultItemIds(), (Ids{kYear, kRevenue}));
  // Item 0 moved onto item 1 lands before Revenue, after the hidden one.
  ASSERT_EQ(Panel().MoveResultObject(ResultItem(1), ResultItem(0)), 1);
  // The source is item 1, Revenue, and the target is item 0, Year, so Revenue lands before Year.
  // Just the visible order is compared here; the place of the hidden Country is not checked.
  EXPECT_EQ(ResultItemIds(), (Ids{kRevenue, kYear}));
}

TEST_F(QueryPanelEdit, AddingTheTreesObjectBringsADetailsDimensionOnce) {
  OpenStandard();
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  // The flag is set first so that the 0 read after the add can come from nothing but the add
  // itself.
  Panel().SetKeepSQL(1);
  SelectObject(kDayName);  // a detail of Day, which is no result object yet
  ASSERT_EQ(Panel().AddSelectedObject(), 1);
  // The detail comes first and its dimension follows, 106 and then 105, both after the objects
  // that were there. Gender, added next, brings nothing along because its dimension Customer is
  // already shown.
  EXPECT_EQ(ResultIds(), (Ids{kYear, kCustomer, kRevenue, kDayName, kDay}));
  EXPECT_EQ(Panel().GetKeepSQL(), 0);
  SelectObject(kGender);  // a detail of Customer, which is shown
  ASSERT_EQ(Panel().AddSelectedObject(), 1);
  EXPECT_EQ(ResultIds(), (Ids{kYear, kCustomer, kRevenue, kDayName, kDay, kGender}));
  EXPECT_EQ(ResultItemIds(), ResultIds());
  // Already shown; a class; nothing.
  EXPECT_EQ(Panel().AddSelectedObject(), 0);
  SelectClass(kClassTime);
  EXPECT_EQ(Panel().AddSelectedObject(), 0);
  ClearTreeSelection();
  EXPECT_EQ(Panel().AddSelectedObject(), 0);
  // Three refusals ran since the last comparison: Gender again while it is still selected, a
  // class, and an empty selection. The list has to be unchanged after all three.
  EXPECT_EQ(ResultIds(), (Ids{kYear, kCustomer, kRevenue, kDayName, kDay, kGender}));
}

// The two ways of adding a class differ in more than the place. Appending takes the details Month
// Name (104) and Day Name (106) and clears the keep-SQL flag; inserting before an item leaves
// those details out and leaves the flag at 1.
TEST_F(QueryPanelEdit, AClassAppendsItsObjectsNotYetShownAndInsertingSkipsDetails) {
  struct Case {
    const char* name;
    bool insert;
    Ids expected;
    int keepSQLAfter;
  };
  const std::vector<Case> cases = {
      // Time: Year (shown), Quarter, Month, Month Name (detail), Day, Day Name (detail).
      {"append", false, {kYear, kCustomer, kRevenue, 102, kMonth, 104, kDay, kDayName}, 0},
      {"insert before Customer", true, {kYear, 102, kMonth, kDay, kCustomer, kRevenue}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening again gives the case a fresh query. Otherwise the objects added by the append case
    // would already be shown when the insert case runs, and it would have nothing to add.
    OpenStandard();
    ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
    Panel().SetKeepSQL(1);
    SelectClass(kClassTime);
    const int done = c.insert ? Panel().InsertTreeObjects(FromTree(), ResultItem(1))
                              : Panel().AppendTreeObjects(FromTree(), ResultPaneOff());
    // The class stays selected in the tree, so the repeated call further down works from the same
    // selection. It has to answer 0 in the insert case as well, although the two details are still
    // not shown, because inserting a class passes over them.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ResultIds(), c.expected);
    EXPECT_EQ(ResultItemIds(), c.expected);
    EXPECT_EQ(Panel().GetKeepSQL(), c.keepSQLAfter);
    // The same class again adds nothing.
    EXPECT_EQ(c.insert ? Panel().InsertTreeObjects(FromTree(), ResultItem(1))
                       : Panel().AppendTreeObjects(FromTree(), ResultPaneOff()),
              0);
  }
}

TEST_F(QueryPanelEdit, InsertedObjectsKeepTheirOrderBeforeTheTarget) {
  OpenStandard();
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  // SelectNodes hands the control's multiple-selection state to Select, so picking two nodes
  // together depends on this being on. The check makes a changed tree setting fail here and not in
  // the order compared below.
  ASSERT_TRUE(Tree().Tree()->IsMultipleSelection());
  SelectNodes({NodeOf(Dictionary().GetObject(kDayName)), NodeOf(Dictionary().GetObject(kCountry))});
  ASSERT_EQ(Panel().InsertTreeObjects(FromTree(), ResultItem(0)), 1);
  // The detail's dimension right after it, then the next selected object.
  EXPECT_EQ(ResultIds(), (Ids{kDayName, kDay, kCountry, kYear, kCustomer, kRevenue}));
  // A detail selected by itself is inserted together with its dimension, unlike a detail reached
  // through its class, which inserting leaves out.
  EXPECT_EQ(ResultItemIds(), ResultIds());
}

// The sample universe with Day's derived objects (its year and its month)
// and Country barred from the results.
std::unique_ptr<QNFileUniverse> DerivedUniverse() {
  // QN_RETAIL_UNIVERSE is a macro that gives the path of the sample file. The parse throws if the
  // stream does not hold valid JSON, and GoogleTest reports that as a failure of the calling test.
  std::ifstream in(QN_RETAIL_UNIVERSE);
  nlohmann::json doc = nlohmann::json::parse(in);
  // The loop variable is a reference so that the assignments below change doc itself; with a copy,
  // the universe built from doc.dump() would be the plain sample.
  for (auto& object : doc["objects"]) {
    // In nlohmann's brace syntax a list made up of pairs that begin with a string becomes an
    // object, and another list becomes an array. The value is thus an array of two objects, each
    // with a name and the id of the object it stands for.
    if (object["id"] == kDay)
      object["derived"] = {{{"name", "Day's Year"}, {"object", kYear}}, {{"name", "Day's Month"}, {"object", kMonth}}};
    // Just the result usage is turned off; conditions and sorts on Country stay allowed.
    if (object["id"] == kCountry) object["usage"] = {{"result", false}, {"condition", true}, {"sort", true}};
  }
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  // This is an EXPECT because GoogleTest's ASSERT macros return without a value and do not compile
  // in a function that returns one. The caller checks the pointer for null before using it.
  EXPECT_TRUE(QNFileUniverse::FromText(doc.dump(), {}, universe, error).IsSuccess()) << error.str();
  return universe;
}

TEST_F(QueryPanelEdit, ADerivedObjectNodeStandsForItsOwnObject) {
  // The universe is replaced before the query is built, because the query is constructed with
  // universe_.get(). With the order reversed, the query would have been given the earlier
  // universe, which has no derived objects.
  universe_ = DerivedUniverse();
  ASSERT_NE(universe_, nullptr);
  auto query = std::make_unique<_QNQuery>(QNString("derived"), universe_.get());
  static_cast<_QNRequest*>(query->AddRequest())->ResultPart()->AddObject(kCustomer, 0);
  // The query has no conditions, so the last argument tells Open to expect 0 from refreshing the
  // conditions pane.
  Open(std::move(query), kQNPanelModeDefault, false);
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  QNTreeControl& control = *Tree().Tree();
  const int32_t day = NodeOf(Dictionary().GetObject(kDay));
  ASSERT_GE(day, 0);
  int32_t month = -1;
  // The derived node is looked up by its label among Day's children, since a search by Month's
  // item may lead to Month's own node. month stays at -1 when no label matches, and the assertion
  // after the loop catches that.
  for (int32_t child = control.FirstChild(day); child >= 0; child = control.NextSibling(child))
    if (control.Text(child) == QNString("Day's Month")) month = child;
  ASSERT_GE(month, 0) << "the tree shows the derived objects under Day";
  ASSERT_NE(Panel().ResolveTreeNode(month), nullptr);
  EXPECT_EQ(Panel().ResolveTreeNode(month)->GetId(), kMonth);
  // The parent node still resolves to Day, so a derived node and the node above it give different
  // objects, 103 and 105.
  EXPECT_EQ(Panel().ResolveTreeNode(day)->GetId(), kDay);
  EXPECT_EQ(Panel().ResolveTreeNode(-1), nullptr);
  // A derived node whose text names no derived object resolves to none.
  ASSERT_TRUE(control.SetText(month, "Day's Week"));
  EXPECT_EQ(Panel().ResolveTreeNode(month), nullptr);
  // The label takes part in finding the derived object, as the null result just above shows. It
  // has to be restored before the node is selected, or the add that follows would have no object
  // to work with.
  ASSERT_TRUE(control.SetText(month, "Day's Month"));

  SelectNodes({month});
  ASSERT_EQ(Panel().AddSelectedObject(), 1);
  // Month itself is added, under its ordinary id 103; the Day it hangs under is not brought along.
  EXPECT_EQ(ResultIds(), (Ids{kCustomer, kMonth}));
  SelectNodes({day});
  ASSERT_EQ(Panel().AppendTreeObjects(FromTree(), ResultPaneOff()), 1);
  EXPECT_EQ(ResultIds(), (Ids{kCustomer, kMonth, kDay}));
  // An object barred from the results is not added, alone or with its class.
  SelectObject(kCountry);
  // The drop rule and the add have to agree. An answer of 0 from Classify means that the drag is
  // offered no action over the pane, and AddSelectedObject refuses the same object.
  EXPECT_EQ(Classify(FromTree(), ResultPaneOff()), 0);
  EXPECT_EQ(Panel().AddSelectedObject(), 0);
  SelectClass(kClassGeography);
  ASSERT_EQ(Panel().AppendTreeObjects(FromTree(), ResultPaneOff()), 1);
  const Ids ids = ResultIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), kCountry), 0);
  // Three objects were shown before and the class adds two, which makes five. Appending a class
  // still succeeds when one of its objects is barred; the barred one is passed over.
  EXPECT_EQ(ids.size(), 5u) << "Region and City";
}

TEST_F(QueryPanelEdit, MovingSwappingAndDeletingResultObjects) {
  OpenStandard();
  // A move takes the source out and puts it before the target: Year leaves place 0 and lands in
  // front of Revenue, giving Customer, Year, Revenue. A target descriptor for the pane without an
  // item, used next, means the end of the list.
  ASSERT_EQ(Panel().MoveResultObject(ResultItem(0), ResultItem(2)), 1);
  EXPECT_EQ(ResultItemIds(), (Ids{kCustomer, kYear, kRevenue})) << "before the target";
  ASSERT_EQ(Panel().MoveResultObject(ResultItem(0), ResultPaneOff()), 1);
  EXPECT_EQ(ResultItemIds(), (Ids{kYear, kRevenue, kCustomer})) << "to the end";
  ASSERT_EQ(Panel().SwapResultObjects(ResultItem(0), ResultItem(2)), 1);
  EXPECT_EQ(ResultItemIds(), (Ids{kCustomer, kRevenue, kYear}));
  EXPECT_EQ(ResultIds(), ResultItemIds());
  // Sorts follow their objects, not the places.
  EXPECT_EQ(ResultItems().Item(2)->SortMark(), kQNSortAscending);
  // Year now stands last in the pane, yet its key keeps rank 1. Sort keys refer to objects by id,
  // so reordering the results must not reorder them.
  EXPECT_EQ(SortKeys(), (Keys{{kYear, 1}, {kRevenue, 2}}));

  Panel().SetKeepSQL(1);
  // Index 2 is Year after the swap, a sorted object, so this deletion also has to take a sort key
  // away. Revenue moves up to rank 1 and keeps its descending order.
  ASSERT_EQ(Panel().DeleteResultObject(2), 1);
  EXPECT_EQ(ResultItemIds(), (Ids{kCustomer, kRevenue}));
  EXPECT_EQ(SortKeys(), (Keys{{kRevenue, 2}})) << "its sort goes with it";
  EXPECT_EQ(Panel().GetKeepSQL(), 0);
  // Two items are left, so 2 is the first index past the end, next to a negative and a far larger
  // one. The same indexes also go through Describe for the swap's target.
  for (int index : {-1, 2, 99}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Panel().DeleteResultObject(index), 0);
    EXPECT_EQ(Panel().SwapResultObjects(ResultItem(0), ResultItem(index)), 0);
  }
  EXPECT_EQ(ResultItemIds(), (Ids{kCustomer, kRevenue}));
}

// ---- sorts --------------------------------------------------------------------

TEST_F(QueryPanelEdit, SortMarksMoveCopyExchangeAndGo) {
  // The operations are plain function pointers, so their lambdas cannot capture and take the
  // fixture as an argument instead. The item descriptors are therefore made when a case runs,
  // after its panel is open, and not when the table is built.
  struct Case {
    const char* name;
    int (*operation)(QueryPanelEdit&);
    int answer;
    Keys keys;
  };
  // Items: 0 Year (ascending, rank 1), 1 Customer, 2 Revenue (descending, rank 2).
  const std::vector<Case> cases = {
      {"a move keeps rank and order",
       [](QueryPanelEdit& t) { return t.Panel().MoveSort(t.ResultMark(0, 0), t.ResultItem(1)); }, 1,
       {{kCustomer, 1}, {kRevenue, 2}}},
      {"an exchange swaps the ranks, each keeping its order",
       [](QueryPanelEdit& t) { return t.Panel().ExchangeSorts(t.ResultMark(0, 0), t.ResultMark(2, 0)); }, 1,
       {{kRevenue, 2}, {kYear, 1}}},
      {"a copy adds a last key of the same order",
       [](QueryPanelEdit& t) { return t.Panel().CopySort(t.ResultMark(2, 0), t.ResultItem(1)); }, 1,
       {{kYear, 1}, {kRevenue, 2}, {kCustomer, 2}}},
      {"a removal",
       [](QueryPanelEdit& t) { return t.Panel().RemoveSort(t.ResultMark(0, 0)); }, 1, {{kRevenue, 2}}},
      {"a sort tool on an unsorted object sorts it ascending",
       [](QueryPanelEdit& t) { return t.Panel().ApplySort(QNPaneContainer::SortTool(0), t.ResultItem(1)); }, 1,
       {{kYear, 1}, {kRevenue, 2}, {kCustomer, 1}}},
      {"a toggle turns ascending to descending",
       [](QueryPanelEdit& t) { return t.Panel().ToggleSortOrder(t.ResultMark(0, 0)); }, 1,
       {{kYear, 2}, {kRevenue, 2}}},
      {"a toggle turns descending to ascending",
       [](QueryPanelEdit& t) { return t.Panel().ToggleSortOrder(t.ResultMark(2, 0)); }, 1,
       {{kYear, 1}, {kRevenue, 1}}},
      {"the menu sorts an unsorted object",
       [](QueryPanelEdit& t) { return t.Panel().SetSortOrder(kCustomer, 2); }, 1,
       {{kYear, 1}, {kRevenue, 2}, {kCustomer, 2}}},
      {"the menu changes a sort in place",
       [](QueryPanelEdit& t) { return t.Panel().SetSortOrder(kYear, 2); }, 1, {{kYear, 2}, {kRevenue, 2}}},
      // Refusals leave the sorts as they were.
      {"a move onto a sorted object",
       [](QueryPanelEdit& t) { return t.Panel().MoveSort(t.ResultMark(0, 0), t.ResultItem(2)); }, 0,
       {{kYear, 1}, {kRevenue, 2}}},
      {"an exchange with an unsorted object",
       [](QueryPanelEdit& t) { return t.Panel().ExchangeSorts(t.ResultMark(0, 0), t.ResultItem(1)); }, 0,
       {{kYear, 1}, {kRevenue, 2}}},
      {"a toggle of an unsorted object",
       [](QueryPanelEdit& t) { return t.Panel().ToggleSortOrder(t.ResultItem(1)); }, 0,
       {{kYear, 1}, {kRevenue, 2}}},
      {"an order that is neither",
       [](QueryPanelEdit& t) { return t.Panel().SetSortOrder(kCustomer, 3); }, 0, {{kYear, 1}, {kRevenue, 2}}},
      {"a removal from an unsorted object",
       [](QueryPanelEdit& t) { return t.Panel().RemoveSort(t.ResultMark(1, 0)); }, 0,
       {{kYear, 1}, {kRevenue, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new panel per case puts the keys back to Year ascending and Revenue descending, the state
    // that all the expected lists start from.
    OpenStandard();
    EXPECT_EQ(c.operation(*this), c.answer);
    EXPECT_EQ(SortKeys(), c.keys);
    // The marks and ranks show the keys.
    for (int i = 0; i < ResultItems().Count(); ++i) {
      SCOPED_TRACE(i);
      const int32_t id = ResultItems().Item(i)->Object();
      // An item with no matching key has to show order 0 and rank -1. With a key at index k the
      // rank is k + 1: after the copy case Customer is at index 2, so its item must show order 2
      // and rank 3.
      int32_t order = 0;
      int rank = -1;
      for (size_t k = 0; k < c.keys.size(); ++k)
        if (c.keys[k].first == id) {
          order = c.keys[k].second;
          rank = static_cast<int>(k) + 1;
        }
      EXPECT_EQ(ResultItems().Item(i)->SortMark(), order);
      // The rank is asked from the pane set by the pane's own index, with 0 as the sort kind, the
      // same kind that the cases above use for ordinary sort marks.
      EXPECT_EQ(PaneSet().GetSortRank(PaneSet().IndexOf(PaneSet().ResultPane()), i, 0), rank);
    }
  }
}

// Sort kind 5 addresses the second flag where kind 0 addresses the sort keys, so the same panel
// methods run here on different data. Customer is the one object that starts with the flag.
TEST_F(QueryPanelEdit, TheSecondSortFlagMovesCopiesAndGoes) {
  struct Case {
    const char* name;
    int (*operation)(QueryPanelEdit&);
    std::vector<bool> flags;  // Year, Customer, Revenue
  };
  const std::vector<Case> cases = {
      {"move", [](QueryPanelEdit& t) { return t.Panel().MoveSort(t.ResultMark(1, 5), t.ResultItem(0)); },
       {true, false, false}},
      {"copy", [](QueryPanelEdit& t) { return t.Panel().CopySort(t.ResultMark(1, 5), t.ResultItem(2)); },
       {false, true, true}},
      {"remove", [](QueryPanelEdit& t) { return t.Panel().RemoveSort(t.ResultMark(1, 5)); },
       {false, false, false}},
      {"apply", [](QueryPanelEdit& t) { return t.Panel().ApplySort(QNPaneContainer::SortTool(5), t.ResultItem(0)); },
       {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenStandard();
    EXPECT_EQ(c.operation(*this), 1);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // The model and the pane are both read, so a change that reaches the result part without
      // refreshing the item fails too. Index i fits both because this query hides no object.
      EXPECT_EQ(Results().ObjectAt(i)->GetSortFlag() != 0, c.flags[static_cast<size_t>(i)]);
      EXPECT_EQ(ResultItems().Item(i)->HasSecondSortMark(), c.flags[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(SortKeys(), (Keys{{kYear, 1}, {kRevenue, 2}})) << "the sort keys are not touched";
  }
}

// ---- showing conditions -------------------------------------------------------

TEST_F(QueryPanelEdit, TheConditionsPaneShowsALeafItemEachAndAConnectorPerGap) {
  OpenStandard();
  // Four leaves, one OR connector, two root connectors.
  EXPECT_EQ(ConditionItems().Count(), 7);
  for (int32_t id : {kCountry, kWebOrders, kYear, kMonth}) EXPECT_GE(LeafItem(id), 0) << id;
  EXPECT_GE(ConnectorItem(kQNLinkOr), 0);
  // The second argument is a zero-based count of matches. Finding number 0 and not number 1 proves
  // that there is exactly one OR connector; the two AND checks below prove exactly two in the same
  // way.
  EXPECT_EQ(ConnectorItem(kQNLinkOr, 1), -1);
  EXPECT_GE(ConnectorItem(kQNLinkAnd, 1), 0);
  EXPECT_EQ(ConnectorItem(kQNLinkAnd, 2), -1);
  // A rebuild gives the same items.
  ASSERT_EQ(Panel().RefreshConditionPane(0), 1);
  // The count has to stay at 7, so a refresh must replace the former items; adding to them would
  // give 14.
  EXPECT_EQ(ConditionItems().Count(), 7);
}

TEST_F(QueryPanelEdit, ARequestWithoutConditionsShowsAnEmptyPane) {
  auto query = StandardQuery();
  QNNodeIdList gone;
  // The children go but the root element stays, so the pane is built from a tree that has a root
  // and nothing to show. This is done before Open, which is told to expect 0 for that reason.
  query->RequestAt(0)->ConditionPart()->RootElement()->DeleteChildren(&gone);
  Open(std::move(query), kQNPanelModeDefault, false);
  EXPECT_EQ(ConditionItems().Count(), 0);
  EXPECT_EQ(Panel().RefreshConditionPane(0), 0) << "a root without children";
  EXPECT_EQ(Panel().RefreshConditionPane(5), 0) << "no such tab";
}

// ---- creating conditions ------------------------------------------------------

TEST_F(QueryPanelEdit, ANewConditionFromTheTreeStartsItsEditOnTheOperator) {
  OpenStandard();
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  Panel().SetKeepSQL(1);
  SelectObject(kGender);
  const int before = ConditionItems().Count();
  ASSERT_EQ(Panel().AddCondition(), 1);
  EXPECT_EQ(Panel().GetKeepSQL(), 0);
  _QNReqConditionElement* root = Conditions().RootElement();
  // The root starts with three children (Country, Web Orders and the OR node), so the new leaf is
  // number 3. The two leaves inside the OR do not count here.
  ASSERT_EQ(root->GetChildCount(), 4);
  _QNReqCondition* condition = root->Child(3)->Condition();
  ASSERT_NE(condition, nullptr);
  EXPECT_EQ(condition->GetObjectId(), kGender);
  // The condition is in the tree before it is complete: it has its object, but no operator and no
  // operand until the edit supplies them.
  EXPECT_EQ(condition->GetOperator(), kQNOpNoOperator);
  EXPECT_EQ(condition->GetOperandCount(), 0);
  EXPECT_EQ(ConditionItems().Count(), before + 2) << "the item and a connector of the root";
  ASSERT_NE(Panel().GetCurrentItem(), nullptr);
  EXPECT_EQ(Panel().GetCurrentItem()->GetElement(), root->Child(3));
  EXPECT_TRUE(Panel().GetCurrentItem()->IsSelected());
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeOperators) << "the step machine goes on";
  // Ending the edit leaves the unfinished condition in the query, which is why the root still has
  // four children at the end of the test.
  Panel().EndEdit();

  // Refused: a class, nothing selected; nothing is added.
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  SelectClass(kClassCustomers);
  EXPECT_EQ(Panel().AddCondition(), 0);
  ClearTreeSelection();
  EXPECT_EQ(Panel().AddCondition(), 0);
  EXPECT_EQ(Conditions().RootElement()->GetChildCount(), 4);
}

TEST_F(QueryPanelEdit, AConditionDroppedOnALeafGoesBeforeItAndOnAConnectorAtTheEnd) {
  OpenStandard();
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  SelectObject(kGender);
  ASSERT_EQ(Panel().InsertCondition(ConditionItem(LeafItem(kMonth))), 1);
  Panel().EndEdit();
  // An insert moves the panel on to choosing an operator, so the objects mode is set again before
  // the next object is taken from the tree.
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  // The OR node is child 2 of the root. The pointer is used again after the second insert, which
  // adds a child to this node and does not replace it.
  auto* orNode = static_cast<_QNReqConditionElement*>(Conditions().RootElement()->Child(2));
  ASSERT_EQ(orNode->GetChildCount(), 3);
  EXPECT_EQ(orNode->Child(0)->Condition()->GetObjectId(), kYear);
  EXPECT_EQ(orNode->Child(1)->Condition()->GetObjectId(), kGender);
  EXPECT_EQ(orNode->Child(2)->Condition()->GetObjectId(), kMonth);
  EXPECT_GE(ConnectorItem(kQNLinkOr, 1), 0) << "a second OR connector";

  SelectObject(kCountry);
  ASSERT_EQ(Panel().InsertCondition(ConditionItem(ConnectorItem(kQNLinkOr))), 1);
  Panel().EndEdit();
  ASSERT_EQ(orNode->GetChildCount(), 4);
  EXPECT_EQ(orNode->Child(3)->Condition()->GetObjectId(), kCountry);
  // Six leaves (Country, Web Orders, Year, Gender, Month and Country again) plus two gaps in the
  // root and three in the OR node make 11 items.
  EXPECT_EQ(ConditionItems().Count(), 11);
  EXPECT_EQ(Panel().InsertCondition(ConditionPaneOff()), 0) << "no target item";
}

TEST_F(QueryPanelEdit, APredefinedConditionIsAddedAndSelectedWithoutAnEdit) {
  OpenStandard();
  ASSERT_EQ(Panel().AddPredefinedCondition(kYear2024), 1);
  _QNReqConditionElement* root = Conditions().RootElement();
  ASSERT_EQ(root->GetChildCount(), 4);
  EXPECT_TRUE(root->Child(3)->Condition()->IsPredefinedCondition());
  EXPECT_EQ(root->Child(3)->Condition()->GetObjectId(), kYear2024);
  // A predefined condition has no operator or operand to fill in, so no edit starts and there is
  // no current item. The pane's selection is what points to the new leaf.
  EXPECT_EQ(Panel().GetCurrentItem(), nullptr);
  ASSERT_NE(PaneSet().SelectedItem(), nullptr);
  EXPECT_EQ(static_cast<QNConditionPaneItem*>(PaneSet().SelectedItem())->GetElement(), root->Child(3));
  EXPECT_EQ(Panel().AddPredefinedCondition(kYear), 0) << "an object is no predefined condition";
  EXPECT_EQ(Panel().AddPredefinedCondition(9999), 0);
  EXPECT_EQ(root->GetChildCount(), 4);
}

TEST_F(QueryPanelEdit, AConditionFromAListOfValuesTakesItsOperatorAndValues) {
  // operatorIndex is a place in the list of operators, not an operator code: in these cases 0
  // gives equal, 8 in list and 10 is null. Kinds 0 and 1 both end as a constant operand, and kind
  // 2 as a prompt.
  struct Case {
    const char* name;
    int32_t object;
    int operatorIndex;
    int operandKind;
    QNStringList values;
    int answer;
    int32_t op;
    int32_t operandType;  // 0: no operand
    QNStringList stored;
  };
  const std::vector<Case> cases = {
      {"in list", kCountry, 8, 1, {"France", "Spain"}, 1, kQNOpInList, kQNOperandConstant, {"France", "Spain"}},
      {"equal to a typed constant", kYear, 0, 0, {"2024"}, 1, kQNOpEqual, kQNOperandConstant, {"2024"}},
      {"a prompt kind", kYear, 0, 2, {"Which year?"}, 1, kQNOpEqual, kQNOperandPrompt, {"Which year?"}},
      {"is null takes no operand", kCountry, 10, 0, {"x"}, 1, kQNOpNull, 0, {}},
      {"a date keeps its stored form", kDay, 0, 1, {"2024-01-05"}, 1, kQNOpEqual, kQNOperandConstant,
       {"2024-01-05"}},
      {"a date that cannot be read stays as given", kDay, 0, 1, {"soon"}, 1, kQNOpEqual, kQNOperandConstant,
       {"soon"}},
      {"an operator index outside the list", kCountry, 16, 0, {"France"}, 0, 0, 0, {}},
      {"an unknown object", 4242, 0, 0, {"1"}, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenStandard();
    const int children = Conditions().RootElement()->GetChildCount();
    EXPECT_EQ(Panel().AddConditionWithValues(c.object, c.operatorIndex, c.operandKind, c.values), c.answer);
    _QNReqConditionElement* root = Conditions().RootElement();
    // A refused call must leave the tree alone, so the child count is all there is to compare, and
    // the fields op, operandType and stored of such a case are not read.
    if (c.answer == 0) {
      EXPECT_EQ(root->GetChildCount(), children);
        continue;
    }
    ASSERT_EQ(root->GetChildCount(), children + 1);
    // New conditions go to the end, so the count taken before the call is the index of the new
    // leaf.
    _QNReqCondition* condition = root->Child(children)->Condition();
    EXPECT_EQ(condition->GetObjectId(), c.object);
    EXPECT_EQ(condition->GetOperator(), c.op);
    if (c.operandType == 0) {
      EXPECT_EQ(condition->GetOperandCount(), 0);
    } else {
      // Several values still make one operand: the in-list case stores France and Spain together
      // in operand 0.
      ASSERT_EQ(condition->GetOperandCount(), 1);
      EXPECT_EQ(condition->GetOperandType(0), c.operandType);
      QNStringList stored;
      condition->GetOperandValues(stored, 0);
      EXPECT_EQ(stored, c.stored);
    }
    EXPECT_GE(LeafItem(c.object), 0);
  }
}

// ---- deleting conditions ------------------------------------------------------

// The standard query with Month's condition on a sub-query: a nested
// sub-request keyed by Month's element.
std::unique_ptr<_QNQuery> WithSubQuery(std::unique_ptr<_QNQuery> query, QNNodeId& key) {
  _QNRequest* request = query->RequestAt(0);
  _QNReqConditionPart* part = request->ConditionPart();
  for (const auto& [id, element] : *part->GetElementMap()) {
    _QNReqConditionElement* leaf = element.get();
    // IsLeaf is tested first so that the condition is read on leaves alone; the map also holds the
    // operator nodes.
    if (!leaf->IsLeaf() || leaf->Condition()->GetObjectId() != kMonth) continue;
    leaf->Condition()->SetOperator(kQNOpInList);
    leaf->Condition()->SetOperandType(kQNOperandSubQuery, 0);
    // The sub-request is filed under the id of the condition's element, and that shared id is what
    // ties the two together. The same id goes out through key, which keeps the caller's value if
    // no leaf on Month is found.
    auto* sub = static_cast<_QNRequest*>(request->AddSubRequest(id));
    sub->ResultPart()->AddObject(kMonth, 0);
    key = id;
  }
  return query;
}

TEST_F(QueryPanelEdit, DeletingAConditionTakesItsSubQueryAndTabsWithIt) {
  enum class How { Menu, Node, Drag };
  struct Case {
    const char* name;
    int (*item)(QueryPanelEdit&);
    How how;
  };
  const std::vector<Case> cases = {
      {"the condition itself", [](QueryPanelEdit& t) { return t.LeafItem(kMonth); }, How::Menu},
      {"its OR connector", [](QueryPanelEdit& t) { return t.ConnectorItem(kQNLinkOr); }, How::Menu},
      {"its OR connector as a node", [](QueryPanelEdit& t) { return t.ConnectorItem(kQNLinkOr); }, How::Node},
      {"the condition dragged onto the tree", [](QueryPanelEdit& t) { return t.LeafItem(kMonth); }, How::Drag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNNodeId key = 0;
    Open(WithSubQuery(StandardQuery(), key));
    // The key starts at 0 and is set when Month's leaf is found, so this confirms that the
    // sub-query was really built. The two tabs are the main request and the sub-request.
    ASSERT_NE(key, 0);
    ASSERT_EQ(Panel().GetTabCount(), 2);
    ASSERT_NE(Request().FindSubRequest(key), nullptr);
    Panel().SetKeepSQL(1);
    // The item is looked up after Open, because its index belongs to the pane of the panel just
    // opened.
    const int index = c.item(*this);
    ASSERT_GE(index, 0);
    switch (c.how) {
      case How::Menu:
        EXPECT_EQ(Panel().DeleteCondition(index), 1);
        EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
        break;
      case How::Node:
        EXPECT_EQ(Panel().DeleteConditionNode(index), 1);
        break;
      case How::Drag:
        ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
        // Dropping a condition on the tree removes it, so the drag has to clean up just as the
        // direct calls do.
        EXPECT_TRUE(DragAndDrop(ConditionItem(index), FromTree()));
        break;
    }
    EXPECT_EQ(LeafItem(kMonth), -1);
    EXPECT_EQ(Request().FindSubRequest(key), nullptr);
    EXPECT_EQ(Request().GetSubRequestCount(), 0);
    EXPECT_EQ(Panel().GetTabCount(), 1);
    EXPECT_EQ(Panel().GetTabList().size(), 1u);
    EXPECT_EQ(Panel().GetKeepSQL(), 0);
    // With the sub-query's tab gone, the current request has to be the one behind the tab that is
    // left.
    EXPECT_EQ(Panel().GetCurrentRequest(), Panel().GetRequestOfTab(0));
  }
}

TEST_F(QueryPanelEdit, AMovedConditionKeepsItsSubQuery) {
  QNNodeId key = 0;
  Open(WithSubQuery(StandardQuery(), key));
  ASSERT_EQ(Panel().GetTabCount(), 2);
  // Month leaves its OR, which collapses: the moved element itself is no
  // removed one.
  ASSERT_EQ(Panel().MoveCondition(ConditionItem(LeafItem(kMonth)), ConditionItem(LeafItem(kCountry)), false, false),
            1);
  Ids shape;
  Shape(Conditions().RootElement(), shape);
  // Taking Month out leaves Year alone in the OR, so that node disappears and Year takes its place
  // under the root. Clean-up for the vanished node must not reach the sub-request of the element
  // that moved.
  EXPECT_EQ(shape, (Ids{0, kMonth, kCountry, kWebOrders, kYear, -1}));
  // The sub-request is found under the key taken before the move, so the link between the
  // condition and its sub-query has survived.
  EXPECT_NE(Request().FindSubRequest(key), nullptr);
  EXPECT_EQ(Panel().GetTabCount(), 2);
}

TEST_F(QueryPanelEdit, ASubQueryConditionWhoseRequestIsMissingIsNotDeleted) {
  auto query = StandardQuery();
  QNNodeId key = 0;
  query = WithSubQuery(std::move(query), key);
  // This leaves Month's operand marked as a sub-query while the request filed under its id is
  // gone. Deleting must then answer 0 and keep the leaf.
  query->RequestAt(0)->DeleteSubRequestByKey(key);
  Open(std::move(query));
  const int index = LeafItem(kMonth);
  ASSERT_GE(index, 0);
  EXPECT_EQ(Panel().DeleteCondition(index), 0);
  EXPECT_GE(LeafItem(kMonth), 0);
}

TEST_F(QueryPanelEdit, DeletingANodeTakesPredefinedConditionsAndConnectorsOnly) {
  OpenStandard();
  // DeleteConditionNode is narrower than DeleteCondition: it refuses an ordinary leaf and accepts
  // predefined conditions and connectors.
  EXPECT_EQ(Panel().DeleteConditionNode(LeafItem(kCountry)), 0) << "a condition on an object";
  EXPECT_GE(LeafItem(kCountry), 0);
  ASSERT_EQ(Panel().DeleteConditionNode(LeafItem(kWebOrders)), 1);
  EXPECT_EQ(LeafItem(kWebOrders), -1);
  // The root keeps Country and the OR node. Deleting at the OR's connector next takes the whole
  // node, so both Year and Month go.
  EXPECT_EQ(Conditions().RootElement()->GetChildCount(), 2);
  ASSERT_EQ(Panel().DeleteConditionNode(ConnectorItem(kQNLinkOr)), 1);
  EXPECT_EQ(LeafItem(kYear), -1);
  EXPECT_EQ(LeafItem(kMonth), -1);
  EXPECT_EQ(Panel().DeleteConditionNode(99), 0);
  EXPECT_EQ(Panel().DeleteCondition(99), 0);
}

TEST_F(QueryPanelEdit, DeletingTheConditionBeingEditedEndsTheEdit) {
  OpenStandard();
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  SelectObject(kGender);
  ASSERT_EQ(Panel().AddCondition(), 1);
  ASSERT_NE(Panel().GetCurrentItem(), nullptr);
  // The leaf being deleted is the one that the edit started by AddCondition works on. The current
  // item and the edit step must both be reset, or the panel would still refer to an element that
  // has been removed.
  ASSERT_EQ(Panel().DeleteCondition(LeafItem(kGender)), 1);
  EXPECT_EQ(Panel().GetCurrentItem(), nullptr);
  EXPECT_EQ(Panel().GetEditStep(), kQNEditStepNone);
  EXPECT_EQ(LeafItem(kGender), -1);
}

// ---- moving and regrouping ----------------------------------------------------

TEST_F(QueryPanelEdit, MovingAConditionByModifier) {
  struct Case {
    const char* name;
    int32_t source;
    int32_t target;
    bool exchange;
    bool copy;
    int answer;
    Ids shape;
  };
  // AND( Country, [Web Orders], OR( Year, Month ) )
  const std::vector<Case> cases = {
      {"exchange among the source's siblings", kCountry, kWebOrders, true, false, 1,
       {0, kWebOrders, kCountry, 0, kYear, kMonth, -1, -1}},
      {"copy before the target", kCountry, kMonth, false, true, 1,
       {0, kCountry, kWebOrders, 0, kYear, kCountry, kMonth, -1, -1}},
      {"move under the target's parent", kCountry, kMonth, false, false, 1,
       {0, kWebOrders, 0, kYear, kCountry, kMonth, -1, -1}},
      {"move out of a two-child node collapses it", kYear, kCountry, false, false, 1,
       {0, kYear, kCountry, kWebOrders, kMonth, -1}},
      {"exchange and copy together do nothing", kCountry, kWebOrders, true, true, 0,
       {0, kCountry, kWebOrders, 0, kYear, kMonth, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenStandard();
    // Source and target are found by object before the call. That matters for the copy case, after
    // which Country has two leaves and a search by its id gives the first one in the pane.
    EXPECT_EQ(Panel().MoveCondition(ConditionItem(LeafItem(c.source)), ConditionItem(LeafItem(c.target)), c.exchange,
                                    c.copy),
              c.answer);
    Ids shape;
    Shape(Conditions().RootElement(), shape);
    EXPECT_EQ(shape, c.shape);
    // The pane shows the tree as it now is: a leaf item per leaf, a
    // connector per gap.
    int leaves = 0, gaps = 0;
    for (const auto& [id, element] : *Conditions().GetElementMap()) {
      const _QNReqConditionElement* e = element.get();
      if (e->IsLeaf())
        ++leaves;
      else
        gaps += e->GetChildCount() - 1;
    }
    EXPECT_EQ(ConditionItems().Count(), leaves + gaps);
  }
}

// Placing Country before Year would leave the order as it was, so within a node of two the move
// exchanges them and still answers 1. The node does not collapse, because the source stays in it.
TEST_F(QueryPanelEdit, AMoveWithinATwoChildNodeAnswersThatItMovedAndLaysOutAgain) {
  auto query = std::make_unique<_QNQuery>(QNString("two"), universe_.get());
  auto* request = static_cast<_QNRequest*>(query->AddRequest());
  request->ResultPart()->AddObject(kYear, 0);
  _QNReqConditionElement* root = request->ConditionPart()->RootElement();
  AddLeaf(root, kCountry, kQNOpEqual, {"France"});
  AddLeaf(root, kYear, kQNOpEqual, {"2024"});
  Open(std::move(query));
  // The rectangles are kept as values from before the move, since the pane is laid out again
  // afterwards and the items then report their new places.
  const QNRect countryBefore = ConditionItems().Item(LeafItem(kCountry))->Rect();
  const QNRect yearBefore = ConditionItems().Item(LeafItem(kYear))->Rect();
  ASSERT_EQ(Panel().MoveCondition(ConditionItem(LeafItem(kCountry)), ConditionItem(LeafItem(kYear)), false, false),
            1);
  Ids shape;
  Shape(Conditions().RootElement(), shape);
  EXPECT_EQ(shape, (Ids{0, kYear, kCountry, -1}));
  // The two rows traded places on the screen.
  EXPECT_EQ(ConditionItems().Item(LeafItem(kYear))->Rect().top, countryBefore.top);
  EXPECT_EQ(ConditionItems().Item(LeafItem(kCountry))->Rect().top, yearBefore.top);
}

TEST_F(QueryPanelEdit, RegroupingAtAConnectorGroupsOrCollapses) {
  struct Case {
    const char* name;
    int (*connector)(QueryPanelEdit&);
    bool rightwards;
    int answer;
    Ids shape;
  };
  const std::vector<Case> cases = {
      {"rightwards groups the neighbours", [](QueryPanelEdit& t) { return t.ConnectorItem(kQNLinkAnd, 0); }, true, 1,
       {0, 0, kCountry, kWebOrders, -1, 0, kYear, kMonth, -1, -1}},
      {"leftwards collapses the node", [](QueryPanelEdit& t) { return t.ConnectorItem(kQNLinkOr); }, false, 1,
       {0, kCountry, kWebOrders, kYear, kMonth, -1}},
      {"no grouping in a node of two", [](QueryPanelEdit& t) { return t.ConnectorItem(kQNLinkOr); }, true, 0,
       {0, kCountry, kWebOrders, 0, kYear, kMonth, -1, -1}},
      {"the root does not collapse", [](QueryPanelEdit& t) { return t.ConnectorItem(kQNLinkAnd, 0); }, false, 0,
       {0, kCountry, kWebOrders, 0, kYear, kMonth, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenStandard();
    QNDragDescriptor source = ConditionItem(c.connector(*this));
    QNDragDescriptor target = ConditionItem(LeafItem(kCountry));
    // The direction of the drag comes from the two x values: 10 to 200 is rightwards and 200 to 10
    // leftwards. The target is the Country leaf in all the cases, so the direction and the
    // connector decide the result.
    source.point = {c.rightwards ? 10 : 200, 0};
    target.point = {c.rightwards ? 200 : 10, 0};
    // Rightwards at the first AND connector splits three children into a new group of Country and
    // Web Orders beside the OR node. Leftwards at the OR connector lifts Year and Month into the
    // root. A refusal leaves the tree as it was.
    EXPECT_EQ(Panel().RegroupConditions(source, target), c.answer);
    Ids shape;
    Shape(Conditions().RootElement(), shape);
    EXPECT_EQ(shape, c.shape);
  }
  OpenStandard();
  EXPECT_EQ(Panel().RegroupConditions(ConditionItem(LeafItem(kCountry)), ConditionItem(LeafItem(kYear))), 0)
      << "a leaf is no connector";
}

}  // namespace
}  // namespace qpan_edit_test
