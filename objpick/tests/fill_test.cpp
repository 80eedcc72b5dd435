// Filling the class-and-object tree: what is shown where, in both modes,
// with its images and styles, and the view each mode remembers.
#include <gtest/gtest.h>

#include "retyped_item.h"
#include "tree_fixture.h"
#include "universe/universe.h"
#include "viewkit/image_list.h"

namespace {

struct ListOnState {
  QNDialogState state;
  std::unique_ptr<QNClsObjTreeList> list;
  QNTreeControl& Tree() const { return *list->Tree(); }
};

// A list on a fresh control; the tree is filled by Refill.
template <typename List = QNClsObjTreeList, typename... Extra>
std::unique_ptr<ListOnState> Show(QNUniverse& universe, int showAll, Extra&&... extra) {
  auto on = std::make_unique<ListOnState>();
  on->list = std::make_unique<List>(&on->state, &universe, std::forward<Extra>(extra)...);
  EXPECT_EQ(on->list->CreateControl(kTestTreeControlId, 1, showAll), 1);
  on->list->Refill(-1);
  return on;
}

TEST(ClsObjTreeListFill, RetailShowsClassesObjectsAndDetailsUnderTheirDimensions) {
  auto retail = LoadRetail();
  ASSERT_TRUE(retail);
  auto on = Show(*retail, 0);
  const std::string outline = Outline(on->Tree());
  // The head of the tree: details under their dimensions, sub-classes after
  // the class's own objects.
  EXPECT_EQ(outline.substr(0, outline.find("Stores\n")),
            "Time\n  Year\n  Quarter\n  Month\n    Month Name\n  Day\n    Day Name\n"
            "Customers\n  Customer\n    Customer Id\n    Gender\n    Birth Date\n  Number of Orders\n"
            "  First Order Date\n  Geography\n    Country\n    Region\n    City\n");
  EXPECT_EQ(on->Tree().Count(), 10 + 41);

  // The conditions mode: every class (this list filters nothing), each with
  // its predefined conditions.
  on->list->SetMode(1, 0);
  EXPECT_EQ(Outline(on->Tree()),
            "Time\n  Year 2024\nCustomers\n  Customers Without Orders\n  Geography\nStores\nStaff\n"
            "  Store Staff\nProducts\nOrders\n  Web Orders\nSales Measures\nReturns\nReturn Measures\n");
  EXPECT_EQ(on->Tree().Count(), 10 + 4);
}

TEST(ClsObjTreeListFill, TopLevelClass32700IsShownOnlyWithShowAll) {
  struct Case {
    const char* name;
    int32_t parentOf32700;  // 0: a top-level class
    int showAll;
    bool shown;
  } cases[] = {
      {.name = "top level, hidden", .parentOf32700 = 0, .showAll = 0, .shown = false},
      {.name = "top level, show all", .parentOf32700 = 0, .showAll = 1, .shown = true},
      {.name = "a sub-class is never tested", .parentOf32700 = 1, .showAll = 0, .shown = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNUniverseBuilder b("u");
    Base(b).Class(1, "Visible").Class(kQNHiddenTopClassId, "Internal", c.parentOf32700);
    b.Object(Obj(10, "A", 1)).Object(Obj(11, "B", kQNHiddenTopClassId));
    auto universe = b.Build();
    ASSERT_TRUE(universe);
    auto on = Show(*universe, c.showAll);
    EXPECT_EQ(NodeByText(on->Tree(), "Internal") >= 0, c.shown);
    EXPECT_EQ(NodeByText(on->Tree(), "B") >= 0, c.shown);
    EXPECT_EQ(NodeByText(on->Tree(), "Visible"), 0);
  }
}

TEST(ClsObjTreeListFill, AFilteredClassStaysWhenAnyDescendantShowsAnItem) {
  // A > B > C: only C has an accepted object; D has nothing accepted at any
  // depth; E has only a condition.
  QNUniverseBuilder b("u");
  Base(b).Class(1, "A").Class(2, "B", 1).Class(3, "C", 2).Class(4, "D").Class(5, "D1", 4).Class(6, "E");
  b.Object(Obj(10, "a", 1)).Object(Obj(20, "b", 2)).Object(Obj(30, "c", 3)).Object(Obj(40, "d", 4));
  b.Object(Obj(50, "d1", 5)).Condition(60, "e", 6, "@T(T).C = 1").Condition(61, "rejected", 4, "@T(T).C = 2");
  auto universe = b.Build();
  ASSERT_TRUE(universe);
  auto on = Show<FilteringList>(*universe, 0, std::set<int32_t>{10, 20, 40, 50, 61});
  EXPECT_EQ(Outline(on->Tree()), "A\n  B\n    C\n      c\n");

  // The same rule in the conditions mode: only E shows a condition.
  on->list->SetMode(1, 0);
  EXPECT_EQ(Outline(on->Tree()), "E\n  e\n");
}

TEST(ClsObjTreeListFill, ADetailGoesUnderItsShownDimensionElseUnderItsClass) {
  auto retail = LoadRetail();
  ASSERT_TRUE(retail);
  QNUniverseDictionary& dictionary = *retail->GetDictionary();
  // Month (103) hidden: Month Name (104) goes directly under Time and takes
  // the dimension shown just above it, Quarter (102).
  auto on = Show<FilteringList>(*retail, 0, std::set<int32_t>{103});
  const std::string outline = Outline(on->Tree());
  EXPECT_EQ(outline.substr(0, outline.find("Customers\n")),
            "Time\n  Year\n  Quarter\n  Month Name\n  Day\n    Day Name\n");
  EXPECT_EQ(dictionary.GetObject(104)->GetDimensionId(), 102);
  // A detail under its dimension keeps that dimension.
  EXPECT_EQ(dictionary.GetObject(106)->GetDimensionId(), 105);
  EXPECT_EQ(on->list->GetDimensionNode(dictionary.GetObject(106)), NodeByText(on->Tree(), "Day"));
  EXPECT_EQ(on->list->GetOwnerNode(NodeByText(on->Tree(), "Day Name")), 0);

  // AddDetails puts a dimension's details under it.
  auto plain = Show(*retail, 0);
  const int customer = NodeByText(plain->Tree(), "Customer");
  const int before = plain->Tree().ChildCount(customer);
  plain->list->AddDetails(customer);
  EXPECT_EQ(plain->Tree().ChildCount(customer), 2 * before);
  // Nothing for a detail or a class.
  const int count = plain->Tree().Count();
  plain->list->AddDetails(NodeByText(plain->Tree(), "Gender"));
  plain->list->AddDetails(0);
  EXPECT_EQ(plain->Tree().Count(), count);
}

TEST(ClsObjTreeListFill, ADateObjectGetsOneChildPerPresentDerivedObject) {
  for (int count : {0, 2, 4}) {
    SCOPED_TRACE(count);
    auto universe = DateUniverse(count);
    ASSERT_TRUE(universe);
    auto on = Show(*universe, 0);
    QNTreeControl& tree = on->Tree();
    const int day = NodeByText(tree, "Day");
    ASSERT_GE(day, 0);
    EXPECT_EQ(on->list->HasDerivedNodes(day), 1);
    EXPECT_EQ(on->list->CountDerivedObjects(day), count);
    EXPECT_EQ(on->list->IsNestedSameItem(day), 0);
    EXPECT_EQ(on->list->GetNodeObjectId(day), 12);
    // The derived children come first, then the detail.
    EXPECT_EQ(tree.ChildCount(day), count + 1);
    for (int k = 0; k < count; ++k) {
      const int child = tree.ChildAt(day, k);
      EXPECT_EQ(on->list->IsNestedSameItem(child), 1);
      EXPECT_EQ(on->list->GetNodeObjectId(child), 20 + k);
      EXPECT_EQ(on->list->NodeItem(child), on->list->NodeItem(day));
      EXPECT_EQ(tree.Image(child, kQNTreeImageNormal), kQNImageDimension);
    }
    EXPECT_EQ(tree.Text(tree.ChildAt(day, count)), "Day Name");

    // Filling again replaces the derived children instead of adding more.
    on->list->Refill(-1);
    EXPECT_EQ(on->Tree().ChildCount(NodeByText(on->Tree(), "Day")), count + 1);
    // So does adding the object again: the new node has its own, no more.
    const int again = on->list->AddItem(universe->GetDictionary()->GetObject(12), 0, kQNInsertLastChild, 0, 0, 0);
    ASSERT_GE(again, 0);
    EXPECT_EQ(on->Tree().ChildCount(again), count);
    EXPECT_EQ(on->list->CountDerivedObjects(again), count);
  }
}

TEST(ClsObjTreeListFill, AClassLikeItemIsRememberedAsAClassAndItsDateObjectsGetNoDerivedChildren) {
  auto universe = DateUniverse(2);
  ASSERT_TRUE(universe);
  QNUniverseDictionary& dictionary = *universe->GetDictionary();
  RetypedItem folder(*dictionary.GetClass(2), kQNItemClassLike);
  QNDialogState state;
  QNClsObjTreeList list(&state, universe.get());
  ASSERT_EQ(list.CreateControl(kTestTreeControlId, 0, 0), 1);
  list.Refill(-1);
  QNTreeControl& tree = *list.Tree();
  const int folderNode = list.AddItem(&folder, list.GetLastRootNode(), kQNInsertAfter, 0, 0, 0);
  ASSERT_GE(folderNode, 0);
  EXPECT_EQ(list.GetNodeType(folderNode), kQNItemClassLike);
  EXPECT_EQ(tree.Image(folderNode, kQNTreeImageNormal), kQNImageClassClosed);
  EXPECT_EQ(tree.ChildCount(folderNode), 0);  // only a class brings its objects

  // Day under the folder: no derived children; under its class it has two.
  QNUniverseItem* day = dictionary.GetObject(12);
  const int dayInFolder = list.AddItem(day, folderNode, kQNInsertLastChild, 0, 0, 0);
  ASSERT_GE(dayInFolder, 0);
  EXPECT_EQ(list.GetOwnerNode(dayInFolder), folderNode);
  EXPECT_EQ(tree.ChildCount(dayInFolder), 0);
  EXPECT_EQ(tree.ChildCount(NodeByText(tree, "Day")), 2 + 1);

  // An expanded class-like node is remembered like a class.
  ASSERT_TRUE(tree.Expand(folderNode));
  list.RememberExpanded();
  EXPECT_EQ(list.IsRememberedExpanded(2), 1);
  EXPECT_EQ(list.IsRememberedExpanded(1), 0);
}

TEST(ClsObjTreeListFill, NodesGetTheirImagesAndStyles) {
  QNUniverseBuilder b("u");
  Base(b).Class(1, "C").Class(2, "Hidden class", 0, false);
  b.Object(Obj(10, "dim", 1))
      .Object(Obj(11, "detail", 1, kQNDetail, 10))
      .Object(Obj(12, "measure", 1, kQNMeasure))
      .Object({.id = 13, .name = "secret", .classId = 1, .select = "@T(T).C", .access = 5})
      .Object({.id = 14, .name = "unshown", .classId = 1, .select = "@T(T).C", .shown = false})
      .Object(Obj(20, "x", 2))
      .Condition(30, "cond", 1, "@T(T).C = 1");
  auto universe = b.Build();
  ASSERT_TRUE(universe);
  QNDialogState state;
  QNClsObjTreeList list(&state, universe.get());
  ASSERT_EQ(list.CreateControl(kTestTreeControlId, 0, 0), 1);
  ASSERT_NE(list.ImageList(), nullptr);
  EXPECT_EQ(list.ImageList()->BitmapId(), kQNClsObjBitmap);
  EXPECT_EQ(list.ImageList()->ImageWidth(), kQNNodeImageWidth);
  list.SetMarkUnusable(1);
  list.SetShowBoth(1);
  list.Refill(-1);
  const QNTreeControl& tree = *list.Tree();
  struct Expect {
    const char* text;
    int normal, second, expanded;
    uint32_t style;
  } expects[] = {
      {.text = "C", .normal = 2, .second = 2, .expanded = 3, .style = 0},
      {.text = "cond", .normal = 30, .second = 2, .expanded = 3, .style = 0},
      {.text = "dim", .normal = 4, .second = 4, .expanded = 4, .style = 0},
      {.text = "detail", .normal = 5, .second = 5, .expanded = 5, .style = 0},
      {.text = "measure", .normal = 6, .second = 6, .expanded = 6, .style = 0},
      {.text = "secret", .normal = 4, .second = 4, .expanded = 4, .style = kQNStyleUnusable},
      {.text = "unshown", .normal = 4, .second = 4, .expanded = 4, .style = kQNStyleItalic},
      {.text = "Hidden class", .normal = 2, .second = 2, .expanded = 3, .style = kQNStyleItalic},
  };
  // With both set, conditions come before objects.
  EXPECT_EQ(Outline(tree), "C\n  cond\n  dim\n    detail\n  measure\n  secret\n  unshown\nHidden class\n  x\n");
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.text);
    const int node = NodeByText(tree, e.text);
    ASSERT_GE(node, 0);
    EXPECT_EQ(tree.Image(node, kQNTreeImageNormal), e.normal);
    EXPECT_EQ(tree.Image(node, kQNTreeImageSelected), e.second);
    EXPECT_EQ(tree.Image(node, kQNTreeImageExpanded), e.expanded);
    EXPECT_EQ(tree.Style(node), e.style);
  }
  // A raised access level makes the item usable on the next fill.
  universe->SetUserAccessLevel(5);
  list.Refill(-1);
  EXPECT_EQ(tree.Style(NodeByText(tree, "secret")), 0u);
}

TEST(ClsObjTreeListFill, EachModeRemembersItsExpandedClassesAndFirstVisibleNode) {
  auto retail = LoadRetail();
  ASSERT_TRUE(retail);
  auto on = Show(*retail, 0);
  QNTreeControl& tree = on->Tree();
  tree.Expand(NodeByText(tree, "Customers"));
  tree.Expand(NodeByText(tree, "Geography"));
  const int stores = NodeByText(tree, "Stores");
  tree.SetFirstVisible(stores);

  on->list->SetMode(1, 1);
  EXPECT_FALSE(tree.IsExpanded(NodeByText(tree, "Customers")));
  tree.Expand(NodeByText(tree, "Orders"));
  tree.SetFirstVisible(NodeByText(tree, "Orders"));

  on->list->SetMode(0, 1);
  EXPECT_TRUE(tree.IsExpanded(NodeByText(tree, "Customers")));
  EXPECT_TRUE(tree.IsExpanded(NodeByText(tree, "Geography")));
  EXPECT_FALSE(tree.IsExpanded(NodeByText(tree, "Orders")));
  EXPECT_FALSE(tree.IsExpanded(NodeByText(tree, "Time")));
  EXPECT_EQ(tree.FirstVisible(), stores);
  EXPECT_EQ(on->list->IsRememberedExpanded(3), 1);  // Geography
  EXPECT_EQ(on->list->IsRememberedExpanded(7), 0);  // Orders

  on->list->ShowConditions();
  EXPECT_EQ(on->list->DisplayMode(), 1);
  EXPECT_TRUE(tree.IsExpanded(NodeByText(tree, "Orders")));
  EXPECT_FALSE(tree.IsExpanded(NodeByText(tree, "Customers")));
  EXPECT_EQ(tree.FirstVisible(), NodeByText(tree, "Orders"));

  // Without remember, the view of the mode left is not stored.
  tree.Expand(NodeByText(tree, "Time"));
  on->list->SetMode(0, 0);
  on->list->SetMode(1, 0);
  EXPECT_FALSE(tree.IsExpanded(NodeByText(tree, "Time")));
  EXPECT_TRUE(tree.IsExpanded(NodeByText(tree, "Orders")));
}

TEST(ClsObjTreeListFill, AddItemExpandsAndSelectsWhenAsked) {
  auto retail = LoadRetail();
  ASSERT_TRUE(retail);
  auto on = Show(*retail, 0);
  QNTreeControl& tree = on->Tree();
  QNUniverseDictionary& dictionary = *retail->GetDictionary();
  const int geography = NodeByText(tree, "Geography");
  tree.Select(NodeByText(tree, "Year"));
  ASSERT_FALSE(tree.IsExpanded(geography));
  // An object with expand set opens its owner class; select makes it the
  // only selected node, shown with its ancestors open.
  const int city = on->list->AddItem(dictionary.GetObject(303), geography, kQNInsertLastChild, 1, 1, 0);
  ASSERT_GE(city, 0);
  EXPECT_TRUE(tree.IsExpanded(geography));
  EXPECT_TRUE(tree.IsExpanded(NodeByText(tree, "Customers")));
  EXPECT_EQ(tree.SelectedNodes(), QNIntArray{city});
  EXPECT_FALSE(tree.IsRedrawSuspended());
  // Insert modes: before and after a sibling.
  const int before = on->list->AddItem(dictionary.GetObject(301), city, kQNInsertBefore, 0, 0, 0);
  EXPECT_EQ(before, city);
  EXPECT_EQ(tree.Text(before + 1), "City");
  const int after = on->list->AddItem(dictionary.GetObject(302), before + 1, kQNInsertAfter, 0, 0, 0);
  EXPECT_EQ(tree.Text(after), "Region");
  EXPECT_EQ(tree.Parent(after), geography);
  EXPECT_EQ(on->list->AddItem(dictionary.GetObject(302), 0, 7, 0, 0, 0), -1);  // no such insert mode
}

TEST(ClsObjTreeListFill, RefillKeepsTheCurrentItemSelected) {
  auto retail = LoadRetail();
  ASSERT_TRUE(retail);
  auto on = Show(*retail, 0);
  QNTreeControl& tree = on->Tree();
  tree.Select(NodeByText(tree, "Region"));
  ASSERT_EQ(on->list->GetSelectionType(), kQNItemObject);
  on->list->Refill(-1);
  EXPECT_EQ(tree.SelectedNode(), NodeByText(tree, "Region"));
  EXPECT_EQ(on->list->CurrentNode(), NodeByText(tree, "Region"));
  // A given node wins.
  on->list->Refill(3);
  EXPECT_EQ(tree.SelectedNode(), 3);
  // Refill on a list without a control does nothing.
  QNClsObjTreeList bare(&on->state, retail.get());
  bare.Refill(-1);
  EXPECT_EQ(bare.Tree(), nullptr);
}

TEST(ClsObjTreeListFill, WithoutAUniverseOrControlNothingBreaks) {
  QNDialogState state;
  QNClsObjTreeList list(&state, nullptr);
  EXPECT_EQ(list.GetChildClasses(0), nullptr);
  EXPECT_EQ(list.GetClassObjects(1), nullptr);
  EXPECT_EQ(list.GetSelectionType(), kQNNoSingleSelection);
  EXPECT_EQ(list.GetLastRootNode(), -1);
  ASSERT_EQ(list.CreateControl(kTestTreeControlId, 0, 0), 1);
  list.Refill(-1);
  EXPECT_EQ(list.Tree()->Count(), 0);
  EXPECT_EQ(list.GetLastRootNode(), -1);
  EXPECT_EQ(list.SelectItem(nullptr), -1);
  EXPECT_EQ(list.AddItem(nullptr, -1, kQNInsertAfter, 0, 0, 0), -1);

  // No owner: no control.
  QNClsObjTreeList orphan(nullptr, nullptr);
  EXPECT_EQ(orphan.CreateControl(kTestTreeControlId, 0, 0), 0);
  EXPECT_EQ(orphan.Tree(), nullptr);
}

TEST(ClsObjTreeListFill, ANodeAnotherListFilledHoldsNoItem) {
  // Lists may share one control (the query panel's editor pane does): data
  // another list wrote is never taken for a universe item.
  auto retail = LoadRetail();
  ASSERT_TRUE(retail);
  auto on = Show(*retail, 0);
  QNTreeControl& tree = on->Tree();
  const int foreign = tree.InsertLast(-1, "an operator");
  ASSERT_GE(foreign, 0);
  tree.SetData(foreign, 5);
  EXPECT_EQ(on->list->NodeItem(foreign), nullptr);
  EXPECT_EQ(on->list->GetNodeType(foreign), 0);
  EXPECT_EQ(on->list->GetNodeObjectId(foreign), 0);
  tree.Select(foreign);
  EXPECT_EQ(on->list->GetSelectionType(), 0);
  QNPtrList<QNUniverseItem> out;
  EXPECT_EQ(on->list->GetSelectedObjects(&out, 1, 1, 1), 1);
  EXPECT_TRUE(out.IsEmpty());
  tree.DeleteAll();
  tree.InsertLast(-1, "a host value");
  tree.SetData(0, kQNTreeNoData);
  EXPECT_EQ(on->list->NodeItem(0), nullptr);
}

TEST(ClsObjTreeListFill, ClassesNestedBeyondTheDepthLimitAreLeftOut) {
  constexpr int kChain = 1000;
  QNUniverseBuilder b("deep");
  Base(b);
  for (int i = 1; i <= kChain; ++i) {
    b.Class(i, "Class " + std::to_string(i), i - 1);
    b.Object(Obj(100000 + i, "Object " + std::to_string(i), i));
  }
  auto universe = b.Build();
  ASSERT_TRUE(universe);
  for (bool filtering : {false, true}) {
    SCOPED_TRACE(filtering ? "filtering" : "show everything");
    QNDialogState state;
    std::unique_ptr<QNClsObjTreeList> list = filtering
                                                 ? std::make_unique<FilteringList>(&state, universe.get(), std::set<int32_t>{})
                                                 : std::make_unique<QNClsObjTreeList>(&state, universe.get());
    ASSERT_EQ(list->CreateControl(kTestTreeControlId, 0, 0), 1);
    list->Refill(-1);
    // The top class and kQNMaxClassDepth levels under it, each with its object.
    EXPECT_EQ(list->Tree()->Count(), 2 * (kQNMaxClassDepth + 1));
  }
}

TEST(ClsObjTreeListFill, ClassRecordsAreRegisteredAtLoad) {
  const QNClassRecord* base = QNClassRegistry::Find("QNMgrTreeList");
  const QNClassRecord* derived = QNClassRegistry::Find("QNClsObjTreeList");
  ASSERT_NE(base, nullptr);
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->base, base);
  EXPECT_EQ(base->base, &QNObject::classQNObject);
  // Made by their owners with arguments, never by class name.
  EXPECT_EQ(derived->create, nullptr);
  EXPECT_EQ(QNClassRegistry::Create("QNClsObjTreeList"), nullptr);
}

}  // namespace
