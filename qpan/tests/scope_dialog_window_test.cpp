// The scope dialog in a real window, offscreen: its template's controls and
// texts, the tree's marks and images, a switch to the class view and back,
// the description of the selected object, a mark toggled with the keyboard,
// OK writing the scope, and a picture that is not blank.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "qpan/scope_dialog.h"
#include "qtview/offscreen.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "testkit/temp_dir.h"
#include "universe_json/builder.h"
#include "universe_json/file_universe.h"
#include "viewkit/templates.h"
#include "viewkit/tree_control.h"

namespace {

using Dialog = QNScopeDialog;

enum : int32_t { kYear = 101, kQuarter = 102, kCountry = 201, kCity = 202 };
// Hierarchy view nodes: Time, Year, Quarter, Places, Country, City.
enum : int { kNodeTime = 0, kNodeYear, kNodeQuarter, kNodePlaces, kNodeCountry, kNodeCity };
// The class view's last node: Calendar, Year, Quarter, Places, Country, City, Empty.
constexpr int kClassEmpty = 6;

std::unique_ptr<QNFileUniverse> WindowUniverse() {
  QNUniverseBuilder b("scoping");
  b.Table(1, "T")
      .Class(11, "Calendar")
      .Object({.id = kYear, .name = "Year", .classId = 11, .select = "@T(T).Y"})
      .Object({.id = kQuarter, .name = "Quarter", .classId = 11, .select = "@T(T).Q"})
      .Class(12, "Places")
      .Object({.id = kCountry, .name = "Country", .classId = 12, .select = "@T(T).C"})
      .Object({.id = kCity, .name = "City", .classId = 12, .select = "@T(T).CI"})
      .Class(13, "Empty")
      .Hierarchy(1, "Time", {kYear, kQuarter})
      .Hierarchy(2, "Places", {kCountry, kCity});
  return b.Build();
}

class ScopeDialogWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    universe_ = WindowUniverse();
    ASSERT_TRUE(universe_);
    query_ = std::make_unique<_QNQuery>(QNString("scoping"), universe_.get());
    ASSERT_NE(query_->AddRequest(), nullptr);
    ASSERT_NE(query_->RequestAt(0)->ResultPart()->AddObject(kYear, 0), nullptr);
  }

  std::unique_ptr<QNFileUniverse> universe_;
  std::unique_ptr<_QNQuery> query_;
};

TEST_F(ScopeDialogWindow, IsBuiltFromItsTemplateAndDrivenToOK) {
  QNScopeDialog logic(query_.get(), nullptr, nullptr);
  QNOffscreenDialog window(logic);
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(window.Title(), "Scope of Analysis");
  const QNTemplate* layout = QNFindTemplate(Dialog::kTemplate);
  ASSERT_NE(layout, nullptr);
  for (const QNTemplateControl& line : layout->Controls()) {
    SCOPED_TRACE(line.id);
    EXPECT_TRUE(window.Has(line.id));
    EXPECT_TRUE(window.IsVisible(line.id));
    if (line.textNumber != 0 && line.id != Dialog::kControlHeader) {
      EXPECT_EQ(window.Text(line.id), line.Text());
    }
  }
  EXPECT_EQ(window.WidgetClass(Dialog::kControlTree), "QTreeView");
  EXPECT_EQ(window.Check(Dialog::kControlHierarchyView), 1);
  EXPECT_EQ(window.ItemCount(Dialog::kControlTree), 2);  // Time, Places
  EXPECT_EQ(window.TreeNodeCount(Dialog::kControlTree), 6);
  EXPECT_TRUE(window.HasImage(Dialog::kControlTree, kNodeYear));
  EXPECT_TRUE(window.HasImage(Dialog::kControlTree, kNodeTime));
  for (int picture : {Dialog::kControlPicture, Dialog::kControlClassPicture, Dialog::kControlHierarchyPicture})
    EXPECT_TRUE(window.HasImage(picture)) << picture;
  // The result object's hierarchy opens to show its mark.
  EXPECT_TRUE(window.IsExpanded(Dialog::kControlTree, kNodeTime));

  // The class view: three classes, the empty one without children.
  ASSERT_TRUE(window.Click(Dialog::kControlClassView));
  EXPECT_EQ(window.Check(Dialog::kControlClassView), 1);
  EXPECT_EQ(window.Check(Dialog::kControlHierarchyView), 0);
  EXPECT_EQ(window.ItemCount(Dialog::kControlTree), 3);
  EXPECT_EQ(window.ItemText(Dialog::kControlTree, kClassEmpty), "Empty");
  ASSERT_TRUE(window.Click(Dialog::kControlHierarchyView));
  EXPECT_EQ(window.ItemCount(Dialog::kControlTree), 2);

  // A mark toggled in the view reaches the logic; the result object's
  // mark cannot be taken away.
  const QNTreeControl* tree = window.State().Models().FindTree(Dialog::kControlTree);
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(window.Select(Dialog::kControlTree, kNodeCity));
  ASSERT_TRUE(window.Key(Dialog::kControlTree, QNOffscreenKey::Space));
  EXPECT_TRUE(tree->IsChecked(kNodeCity));
  EXPECT_EQ(logic.UnchangedFlag(), 0);
  ASSERT_TRUE(window.Select(Dialog::kControlTree, kNodeYear));
  ASSERT_TRUE(window.Key(Dialog::kControlTree, QNOffscreenKey::Space));
  EXPECT_TRUE(tree->IsChecked(kNodeYear));

  const QNOffscreenPicture picture = window.Judge();
  EXPECT_TRUE(picture.hasContent) << picture.differingFraction;
  const std::filesystem::path png = QNTestTempDir("qpan-scope-window") / "scope.png";
  EXPECT_TRUE(window.SavePng(png.string()));
  EXPECT_GT(std::filesystem::file_size(png), 0u);

  ASSERT_TRUE(window.Click(kQNControlOK));
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), kQNControlOK);
  EXPECT_EQ(query_->IsCustomScope(), 1);
  EXPECT_TRUE(query_->GetScopeObjects()->Contains(kCity));
  EXPECT_TRUE(query_->GetScopeObjects()->Contains(kYear));
  EXPECT_EQ(query_->GetDrillOption(), 1);
}

TEST_F(ScopeDialogWindow, EscapeLeavesTheQueryAsItWas) {
  QNScopeDialog logic(query_.get(), nullptr, nullptr);
  QNOffscreenDialog window(logic);
  ASSERT_TRUE(window.IsOpen());
  ASSERT_TRUE(window.Click(Dialog::kControlClassView));
  window.Escape();
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), kQNControlCancel);
  EXPECT_EQ(query_->GetDrillOption(), 1);
  EXPECT_EQ(query_->IsCustomScope(), 0);
}

}  // namespace
