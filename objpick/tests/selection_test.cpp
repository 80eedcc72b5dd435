// The selection queries of the class-and-object tree.
#include <gtest/gtest.h>

#include <vector>

#include "tree_fixture.h"
#include "universe/universe.h"

namespace {

// Loads the retail universe and fills a tree list from it, so that each test can select nodes by
// their text and compare what the list's selection queries answer. The selection is made on the
// tree control; the list's queries then read it and return types, node numbers or universe items.
// The tests cover single and multiple selection, walking by type, closing over descendants and
// selecting an item from code. A change of display mode refills the tree, so nodes have to be
// looked up again after it.
struct Retail {
  std::unique_ptr<QNFileUniverse> universe = LoadRetail();
  QNDialogState state;
  // Built from the two members above, so it must be declared after them. Destruction runs the
  // other way round, and the list goes while its state and universe still exist.
  QNClsObjTreeList list{&state, universe.get()};
  // Borrowed from the list; null until the constructor has created the control.
  QNTreeControl* tree = nullptr;

  // The control has to exist before Refill, which does nothing without one. A multiple of 0 gives
  // a single-selection tree.
  explicit Retail(int multiple = 1) {
    EXPECT_EQ(list.CreateControl(kTestTreeControlId, multiple, 0), 1);
    list.Refill(-1);
    tree = list.Tree();
  }
  int Node(std::string_view text) const { return NodeByText(*tree, text); }
  // Clears first, then adds each node to the selection, so what the fill or an earlier step
  // selected does not count.
  void SelectOnly(std::initializer_list<std::string_view> texts) const {
    tree->ClearSelection();
    for (std::string_view t : texts) tree->Select(Node(t), true, true);
  }
};

// Keeps the list's order, so comparisons with the result check order as well as content. Each
// entry is dereferenced and must not be null.
std::vector<std::string> Names(const QNPtrList<QNUniverseItem>& items) {
  std::vector<std::string> out;
  for (const QNUniverseItem* item : items) out.emplace_back(item->GetName(1).c_str());
  return out;
}

TEST(ClsObjTreeListSelection, SelectionTypeIsOneForNoneOrSeveral) {
  Retail r;
  struct Case {
    const char* name;
    std::vector<std::string_view> selected;
    int32_t type;
  } cases[] = {
      {.name = "none", .selected = {}, .type = kQNNoSingleSelection},
      {.name = "a class", .selected = {"Customers"}, .type = kQNItemClass},
      {.name = "an object", .selected = {"Gender"}, .type = kQNItemObject},
      {.name = "several objects", .selected = {"Gender", "Year"}, .type = kQNNoSingleSelection},
      {.name = "a class and an object", .selected = {"Time", "Year"}, .type = kQNNoSingleSelection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.tree->ClearSelection();
    for (std::string_view t : c.selected) r.tree->Select(r.Node(t), true, true);
    EXPECT_EQ(r.list.GetSelectionType(), c.type);
    // There is a current node only when exactly one node is selected: Gender alone gives its node,
    // Gender with Year gives -1.
    EXPECT_EQ(r.list.CurrentNode(), c.selected.size() == 1 ? r.Node(c.selected[0]) : -1);
    EXPECT_EQ(r.list.IsClassSelected(), c.type == kQNItemClass ? 1 : 0);
    EXPECT_EQ(r.list.IsObjectSelected(), c.type == kQNItemObject ? 1 : 0);
    // Fresh for each case, so text left by the case before cannot pass for an answer.
    QNString text;
    EXPECT_EQ(r.list.GetSelectedText(text), c.type);
    EXPECT_EQ(text, c.selected.size() == 1 ? c.selected[0] : std::string_view());
  }
  // A condition, in the conditions mode.
  r.list.ShowConditions();
  // Looked up after the switch of mode, since the objects mode does not show this condition.
  r.SelectOnly({"Web Orders"});
  EXPECT_EQ(r.list.GetSelectionType(), kQNItemCondition);
  QNUniverseItem* item = nullptr;
  EXPECT_EQ(r.list.GetSelectedObject(item), 0);
  EXPECT_EQ(item, nullptr);
}

TEST(ClsObjTreeListSelection, SingleSelectionGathersTheSelectedNode) {
  Retail r(0);
  EXPECT_EQ(r.list.GatherSelection(), 1);  // the fill selects node 0
  r.tree->ClearSelection();
  EXPECT_EQ(r.list.GatherSelection(), 0);
  r.tree->Select(r.Node("Month"));
  QNUniverseItem* object = nullptr;
  // Must hold before going on, because the next line dereferences the object.
  ASSERT_EQ(r.list.GetSelectedObject(object), 1);
  EXPECT_EQ(object->GetId(), 103);
  QNUniverseItem* cls = nullptr;
  EXPECT_EQ(r.list.GetSelectedClass(cls), 0);
}

TEST(ClsObjTreeListSelection, WalkingTheSelectionByType) {
  Retail r;
  r.SelectOnly({"Time", "Year", "Customers", "Gender"});
  std::vector<int32_t> ids;
  QNUniverseItem* item = nullptr;
  // The walk passes over the classes in the selection: of Time, Year, Customers and Gender only
  // Year (101) and Gender (203) come out.
  for (int ok = r.list.GetFirstSelectedObject(item); ok; ok = r.list.GetNextSelectedObject(item, 0))
    ids.push_back(item->GetId());
  EXPECT_EQ(ids, (std::vector<int32_t>{101, 203}));
  // Keeping only the type drops the others from the gathered selection.
  EXPECT_EQ(r.list.FindFirstSelected(kQNItemClass, 1), kQNItemClass);
  // Four nodes were selected; with the two objects dropped, the two classes are left.
  EXPECT_EQ(r.list.Selection().Count(), 2);
  EXPECT_EQ(r.list.CurrentNode(), r.Node("Time"));
  EXPECT_EQ(r.list.FindNextSelected(kQNItemClass, 0), kQNItemClass);
  EXPECT_EQ(r.list.CurrentNode(), r.Node("Customers"));
  // The end of the walk gives the same answer as an empty selection.
  EXPECT_EQ(r.list.FindNextSelected(kQNItemClass, 0), kQNNoSingleSelection);
  // Still 1, although the gathered selection was just cut down to classes.
  EXPECT_EQ(r.list.HasSelectedObject(0), 1);
  r.SelectOnly({"Time"});
  EXPECT_EQ(r.list.HasSelectedObject(1), 0);
  r.tree->ClearSelection();
  EXPECT_EQ(r.list.FindFirstSelected(kQNItemObject, 0), kQNNoSingleSelection);
}

TEST(ClsObjTreeListSelection, SelectedObjectsCloseDescendantsAndDropUnusable) {
  struct Case {
    const char* name;
    std::vector<std::string_view> selected;
    // Passed in this order as the last three arguments of GetSelectedObjects. Closing can lengthen
    // the result, as when three selected nodes give five items, or shorten it, as when a class
    // absorbs its object.
    int close, skipDerived, dropUnusable;
    std::vector<std::string> expected;
  } cases[] = {
      {.name = "plain",
       .selected = {"Customer", "Gender", "Country"},
       .close = 0, .skipDerived = 0, .dropUnusable = 0,
       .expected = {"Customer", "Gender", "Country"}},
      // A dimension brings its details; the detail selected under it is not
      // given twice.
      {.name = "close descendants",
       .selected = {"Customer", "Gender", "Country"},
       .close = 1, .skipDerived = 0, .dropUnusable = 0,
       .expected = {"Customer", "Customer Id", "Gender", "Birth Date", "Country"}},
      // A class covers the objects selected under it.
      {.name = "a class and its object",
       .selected = {"Geography", "Region"},
       .close = 1, .skipDerived = 0, .dropUnusable = 0,
       .expected = {"Geography"}},
      // Salary is above the user's access level.
      {.name = "unusable kept", .selected = {"Employee", "Salary"},
       .close = 0, .skipDerived = 0, .dropUnusable = 0, .expected = {"Employee", "Salary"}},
      {.name = "unusable dropped", .selected = {"Employee", "Salary"},
       .close = 0, .skipDerived = 0, .dropUnusable = 1, .expected = {"Employee"}},
      {.name = "an unusable detail stays out of its dimension's",
       .selected = {"Employee"},
       .close = 1, .skipDerived = 0, .dropUnusable = 1, .expected = {"Employee"}},
  };
  Retail r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.tree->ClearSelection();
    for (std::string_view t : c.selected) r.tree->Select(r.Node(t), true, true);
    QNPtrList<QNUniverseItem> out;
    // If this entry stayed in the list, Names would dereference a null.
    out.Append(nullptr);  // emptied first
    EXPECT_EQ(r.list.GetSelectedObjects(&out, c.close, c.skipDerived, c.dropUnusable), 1);
    EXPECT_EQ(Names(out), c.expected);
  }
  // Without an out list it only answers; nothing selected answers 0.
  EXPECT_EQ(r.list.GetSelectedObjects(nullptr, 1, 1, 1), 1);
  r.tree->ClearSelection();
  QNPtrList<QNUniverseItem> out;
  EXPECT_EQ(r.list.GetSelectedObjects(&out, 1, 1, 1), 0);
  EXPECT_TRUE(out.IsEmpty());
  // Only an unusable node selected: nothing left.
  r.SelectOnly({"Salary"});
  // Salary is selected, but dropping it leaves no item, so the answer is 0 as for an empty
  // selection.
  EXPECT_EQ(r.list.GetSelectedObjects(&out, 0, 0, 1), 0);
}

TEST(ClsObjTreeListSelection, SelectItemExpandsItsAncestors) {
  Retail r;
  QNUniverseItem* city = r.universe->GetDictionary()->GetObject(303);
  const int node = r.list.SelectItem(city);
  ASSERT_EQ(node, r.Node("City"));
  EXPECT_TRUE(r.tree->IsExpanded(r.Node("Geography")));
  EXPECT_TRUE(r.tree->IsExpanded(r.Node("Customers")));
  EXPECT_TRUE(r.tree->IsSelected(node));
  // The control allows several selected nodes, so a count of 1 shows that SelectItem leaves the
  // item as the sole selection.
  EXPECT_EQ(r.tree->SelectedCount(), 1);
  // An item the tree does not show.
  r.list.ShowConditions();
  // The dictionary still has City, but the conditions mode has no node for it.
  EXPECT_EQ(r.list.SelectItem(city), -1);
  EXPECT_EQ(r.list.GetLastRootNode(), r.Node("Return Measures"));
}

TEST(ClsObjTreeListSelection, ADateDimensionBringsItsDetailsPastItsDerivedNodes) {
  // Gives Day two derived objects, so its node has three children: the derived ones at 0 and 1,
  // then the detail Day Name at 2.
  auto universe = DateUniverse(2);
  ASSERT_TRUE(universe);
  QNDialogState state;
  QNClsObjTreeList list(&state, universe.get());
  ASSERT_EQ(list.CreateControl(kTestTreeControlId, 1, 0), 1);
  list.Refill(-1);
  QNTreeControl& tree = *list.Tree();
  const int day = NodeByText(tree, "Day");
  const int dayYear = NodeByText(tree, "Day Year");
  ASSERT_EQ(tree.Parent(dayYear), day);
  struct Case {
    const char* name;
    // Node numbers instead of texts; they stay valid because the tree is not refilled between
    // cases.
    std::vector<int> selected;
    int close, skipDerived;
    std::vector<std::string> expected;
  } cases[] = {
      // The derived nodes come first under Day; its detail still follows it.
      {.name = "close descendants", .selected = {day}, .close = 1, .skipDerived = 0, .expected = {"Day", "Day Name"}},
      // A derived node stands for its date object...
      {.name = "a derived node", .selected = {dayYear}, .close = 0, .skipDerived = 0, .expected = {"Day"}},
      // ... unless derived nodes are skipped.
      {.name = "derived skipped", .selected = {day, dayYear}, .close = 0, .skipDerived = 1, .expected = {"Day"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.ClearSelection();
    for (int node : c.selected) tree.Select(node, true, true);
    QNPtrList<QNUniverseItem> out;
    EXPECT_EQ(list.GetSelectedObjects(&out, c.close, c.skipDerived, 0), 1);
    // A derived node holds the same item as its parent, so selecting Day Year yields the name Day.
    EXPECT_EQ(Names(out), c.expected);
  }
}

}  // namespace
