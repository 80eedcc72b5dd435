// The query panel's class-and-object tree: what it shows of a universe per
// user access level (compared as unsigned 16-bit values) and per mode, and
// the classes it keeps through any descendant.
#include "qpan/panel_list_objects.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "universe_json/builder.h"
#include "universe_json/file_universe.h"
#include "viewkit/dialog.h"
#include "viewkit/tree_control.h"

namespace {

constexpr int32_t kTreeId = 1300;

// Classes: Customer (objects 10 shown, 11 hidden, 12 at level 5; condition
// 100 shown, 101 hidden), Secret (20 hidden, 21 at level 9; condition 102
// hidden), Region > City (only the sub-class shows something), Archive >
// Old (only a hidden object below).
std::unique_ptr<QNFileUniverse> PanelUniverse() {
  QNUniverseBuilder b("panel");
  b.StandardOperators()
      .Table(1, "T")
      .Class(1, "Customer")
      .Object({.id = 10, .name = "Name", .classId = 1, .select = "@T(T).A"})
      .Object({.id = 11, .name = "Internal", .classId = 1, .select = "@T(T).B", .shown = false})
      .Object({.id = 12, .name = "Credit", .classId = 1, .select = "@T(T).C", .access = 5})
      .Condition(100, "Active", 1, "@T(T).A = 1")
      .Condition(101, "Flagged", 1, "@T(T).B = 1")
      .Class(2, "Secret")
      .Object({.id = 20, .name = "Hidden", .classId = 2, .select = "@T(T).D", .shown = false})
      .Object({.id = 21, .name = "Salary", .classId = 2, .select = "@T(T).E", .access = 9})
      .Condition(102, "Audit", 2, "@T(T).E > 0")
      .Class(3, "Region")
      .Class(4, "City", 3)
      .Object({.id = 40, .name = "City name", .classId = 4, .select = "@T(T).F"})
      .Condition(103, "Capital", 4, "@T(T).F = 'x'")
      .Class(5, "Archive")
      .Class(6, "Old", 5)
      .Object({.id = 60, .name = "Old name", .classId = 6, .select = "@T(T).G", .shown = false});
  // The builder shows every condition: hide two in the JSON it writes.
  nlohmann::json doc = nlohmann::json::parse(b.ToJson().str());
  for (auto& condition : doc["conditions"])
    if (condition["id"] == 101 || condition["id"] == 102) condition["shown"] = false;
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  EXPECT_TRUE(QNFileUniverse::FromText(doc.dump(), {}, universe, error).IsSuccess()) << error.str();
  return universe;
}

// The tree, one node a line, indented two blanks per level.
std::string Outline(const QNTreeControl& tree) {
  std::string out;
  for (int node = 0; node < tree.Count(); ++node) {
    int depth = 0;
    for (int up = tree.Parent(node); up >= 0; up = tree.Parent(up)) ++depth;
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + tree.Text(node).str() + "\n";
  }
  return out;
}

TEST(PanelObjectList, ShowsWhatTheUsersAccessLevelReaches) {
  auto universe = PanelUniverse();
  ASSERT_TRUE(universe);
  struct Case {
    const char* what;
    int32_t userLevel;
    const char* outline;
  };
  const Case cases[] = {
      {"level 0: no object above 0, no class with nothing to show", 0,
       "Customer\n  Name\nRegion\n  City\n    City name\n"},
      {"level 5", 5, "Customer\n  Name\n  Credit\nRegion\n  City\n    City name\n"},
      {"level 9: the class of a level-9 object comes back", 9,
       "Customer\n  Name\n  Credit\nSecret\n  Salary\nRegion\n  City\n    City name\n"},
      // 0xFFFF is the highest 16-bit level, not -1.
      {"all bits set", -1, "Customer\n  Name\n  Credit\nSecret\n  Salary\nRegion\n  City\n    City name\n"},
      {"0x8000 is high, not negative", 0x8000,
       "Customer\n  Name\n  Credit\nSecret\n  Salary\nRegion\n  City\n    City name\n"},
      // Only the low 16 bits count: 0x10000 is level 0.
      {"bits above 16 do not count", 0x10000, "Customer\n  Name\nRegion\n  City\n    City name\n"},
      {"0x10009 is level 9", 0x10009,
       "Customer\n  Name\n  Credit\nSecret\n  Salary\nRegion\n  City\n    City name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    universe->SetUserAccessLevel(c.userLevel);
    QNDialogState window;
    QNCOTreeList list(&window, universe.get());
    ASSERT_EQ(list.CreateControl(kTreeId, 0, 0), 1);
    list.Refill(-1);
    EXPECT_EQ(Outline(*list.Tree()), c.outline);
  }
}

TEST(PanelObjectList, HooksAlwaysFilter) {
  auto universe = PanelUniverse();
  ASSERT_TRUE(universe);
  QNDialogState window;
  QNCOTreeList list(&window, universe.get());
  int16_t index = -1;
  EXPECT_EQ(list.AcceptAllObjectClasses(), 0);
  EXPECT_EQ(list.AcceptAllConditionClasses(), 0);
  EXPECT_EQ(list.PrepareObjectFilter(index), 0);
  EXPECT_EQ(index, -1);  // every qualification stays in the universe's list
  EXPECT_EQ(list.AcceptAllConditions(), 0);

  universe->SetUserAccessLevel(5);
  struct Case {
    int32_t id;
    int object;
    int condition;
  };
  const Case cases[] = {
      {10, 1, 0},  {11, 0, 0},   {12, 1, 0},  {21, 0, 0},  {100, 0, 1},
      {101, 0, 0}, {102, 0, 0},  {103, 0, 1}, {1, 0, 0},   {999, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.id));
    EXPECT_EQ(list.AcceptObject(c.id), c.object);
    EXPECT_EQ(list.AcceptCondition(c.id), c.condition);
  }

  // A list without universe accepts nothing and does not fail.
  QNCOTreeList empty(&window, nullptr);
  EXPECT_EQ(empty.AcceptObject(10), 0);
  EXPECT_EQ(empty.AcceptCondition(100), 0);
}

TEST(PanelObjectList, ConditionsModeShowsTheShownConditions) {
  auto universe = PanelUniverse();
  ASSERT_TRUE(universe);
  QNDialogState window;
  QNCOTreeList list(&window, universe.get());
  ASSERT_EQ(list.CreateControl(kTreeId, 0, 0), 1);
  list.SetMode(1, 0);
  // Secret's only condition is hidden: the class goes; the access level does
  // not apply to conditions.
  EXPECT_EQ(Outline(*list.Tree()), "Customer\n  Active\nRegion\n  City\n    Capital\n");
  list.SetMode(0, 0);
  EXPECT_EQ(Outline(*list.Tree()), "Customer\n  Name\nRegion\n  City\n    City name\n");
}

// The node whose text is `text`, or -1.
int NodeByText(const QNTreeControl& tree, std::string_view text) {
  for (int node = 0; node < tree.Count(); ++node)
    if (tree.Text(node) == text) return node;
  return -1;
}

TEST(PanelObjectList, TheSampleUniverseHidesTheSalaryBelowLevelFive) {
  std::unique_ptr<QNFileUniverse> retail;
  QNString error;
  ASSERT_TRUE(QNFileUniverse::FromFile(QN_RETAIL_UNIVERSE, {}, retail, error).IsSuccess()) << error.str();
  const QNUniverseDictionary* dictionary = retail->GetDictionary();
  const int32_t salaryId = dictionary->FindObjectId("Staff", "Salary");
  ASSERT_NE(salaryId, 0);
  ASSERT_EQ(dictionary->GetObject(salaryId)->GetAccessLevel(), 5);
  const std::pair<int32_t, bool> levels[] = {{0, false}, {4, false}, {5, true}, {9, true}, {0x10004, false}};
  for (const auto& [level, shown] : levels) {
    SCOPED_TRACE("user level " + std::to_string(level));
    retail->SetUserAccessLevel(level);
    QNDialogState window;
    QNCOTreeList list(&window, retail.get());
    ASSERT_EQ(list.CreateControl(kTreeId, 0, 0), 1);
    list.Refill(-1);
    EXPECT_EQ(NodeByText(*list.Tree(), "Salary") >= 0, shown);
    // The rest of the class stays whatever the level.
    const int staff = NodeByText(*list.Tree(), "Staff");
    ASSERT_GE(staff, 0);
    EXPECT_EQ(list.Tree()->Parent(NodeByText(*list.Tree(), "Employee")), staff);
    // Every class of the sample shows something at any level.
    EXPECT_EQ(list.Tree()->ChildCount(kQNTreeNoNode), 9);  // Geography sits under Customers
  }
}

TEST(PanelObjectList, RegisteredUnderTheClassObjectList) {
  const QNClassRecord* record = QNClassRegistry::Find("QNCOTreeList");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->create, nullptr);
  ASSERT_NE(record->base, nullptr);
  EXPECT_STREQ(record->base->name, "QNClsObjTreeList");
}

}  // namespace
