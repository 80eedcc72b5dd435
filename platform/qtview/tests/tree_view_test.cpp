// A tree control in a real window (offscreen kit): node images and style
// bits reach the screen, a refill of 20,000 nodes made by the logic shows
// with its selection scrolled into view, a node the user picks deep in it
// reaches the logic with its number, and nodes the logic adds between
// events appear without a rebuild.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "icons.h"
#include "tree_model.h"
#include "qtview/offscreen.h"
#include "viewkit/control_set.h"
#include "viewkit/image_list.h"
#include "viewkit/notify_codes.h"
#include "viewkit/templates.h"
#include "viewkit/tree_control.h"

namespace {

constexpr int kTree = 1001;
constexpr int kRefill = 1002;
constexpr int kTemplateNumber = 64101;
constexpr int kNodeBitmap = 7002;
constexpr int kClasses = 200;
constexpr int kObjectsPerClass = 99;  // 200 classes of 99 objects: 20,000 nodes

// Node images as the object pickers give them.
constexpr int kClassClosed = 2;
constexpr int kClassOpen = 3;
constexpr int kDimension = 4;
constexpr int kDetail = 5;
constexpr int kMeasure = 6;

constexpr QNTemplateControl Line(int id, QNControlKind kind, int row, int column, std::string_view literal = {},
                                 std::uint32_t flags = 0) {
  QNTemplateControl line;
  line.id = id;
  line.kind = kind;
  line.row = row;
  line.column = column;
  line.literal = literal;
  line.flags = flags;
  return line;
}

constexpr QNTemplateControl kLines[] = {
    Line(0, QNControlKind::Unknown, 0, 0, "Objects"),
    Line(kTree, QNControlKind::Tree, 0, 0, {}, kQNTemplateGrow),
    Line(kRefill, QNControlKind::Button, 1, 0, "Refill"),
    Line(kQNControlOK, QNControlKind::Button, 2, 0, "OK", kQNTemplateDefault),
};
constexpr QNTemplate kTemplate = [] {
  QNTemplate t;
  t.number = kTemplateNumber;
  t.lines = kLines;
  return t;
}();

// Nodes after OnInit: 0 class (1 dimension, 2 detail in italics, 3 measure
// greyed).
enum Node : int { kClassNode = 0, kDimensionNode = 1, kDetailNode = 2, kMeasureNode = 3 };

class PickerLogic : public QNDialogLogic {
 public:
  QNString Title() const override { return "Objects"; }
  int TemplateId() const override { return kTemplateNumber; }

  bool OnInit(QNDialogState& s) override {
    if (!s.Bind({kTree, kRefill, kQNControlOK})) return false;
    tree = s.Models().Tree(kTree);
    if (tree == nullptr || !tree->SetImageList(&images_)) return false;
    int cls = Add(-1, "Customer", kClassClosed, kClassOpen);
    Add(cls, "City", kDimension);
    tree->SetStyle(Add(cls, "Phone", kDetail), kQNTreeStyleItalic);
    tree->SetStyle(Add(cls, "Revenue", kMeasure), kQNTreeStyleGreyed);
    tree->Expand(cls);
    return true;
  }

  bool OnEvent(QNDialogState&, const QNDialogEvent& e) override {
    events.push_back(e);
    if (e.control != kRefill || e.code != kQNNotifyPress) return false;
    if (react) {
      react(*tree);
      return true;
    }
    // What a tree list's Refill does: the whole tree again, redrawn once.
    tree->SuspendRedraw();
    tree->DeleteAll();
    for (int c = 0; c < kClasses; ++c) {
      int cls = Add(-1, "Class " + std::to_string(c), kClassClosed, kClassOpen);
      for (int o = 0; o < kObjectsPerClass; ++o) Add(cls, "Object " + std::to_string(o), o % 2 ? kMeasure : kDimension);
    }
    tree->ResumeRedraw();
    // Then the tree list's SelectItem: the node found, opened to and shown.
    int last = tree->Count() - 1;
    tree->Select(last);
    tree->EnsureVisible(last);
    return true;
  }

  int Add(int parent, std::string_view text, int image, int expanded = -1) {
    int node = tree->InsertLast(parent, text);
    tree->SetImage(node, kQNTreeImageNormal, image);
    tree->SetImage(node, kQNTreeImageSelected, image);
    tree->SetImage(node, kQNTreeImageExpanded, expanded < 0 ? image : expanded);
    return node;
  }

  QNTreeControl* tree = nullptr;
  std::vector<QNDialogEvent> events;
  // Answers the Refill button in place of the fill below when set.
  std::function<void(QNTreeControl&)> react;

 private:
  QNImageList images_{kNodeBitmap, 16};
};

QTreeView* FindTreeView() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() == QStringLiteral("qn_%1").arg(kTree)) return qobject_cast<QTreeView*>(widget);
  }
  return nullptr;
}

// The darkest pixel of a row's text (right of its icon), as a grey level.
int DarkestText(const QImage& picture, const QRect& row) {
  int darkest = 255;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    for (int x = row.left() + 24; x <= std::min(row.right(), picture.width() - 1); ++x) {
      darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    }
  }
  return darkest;
}

// Whether the row's icon area holds a pixel of the colour (within a small
// tolerance, for the blend with the background).
bool IconHasColour(const QImage& picture, const QRect& row, QRgb colour) {
  for (int y = row.top(); y <= row.bottom(); ++y) {
    for (int x = row.left(); x < row.left() + 20 && x < picture.width(); ++x) {
      QRgb p = picture.pixel(x, y);
      if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) + std::abs(qBlue(p) - qBlue(colour)) < 24) {
        return true;
      }
    }
  }
  return false;
}

class TreeView : public testing::Test {
 protected:
  void SetUp() override { QNOffscreenSession(); }
};

TEST_F(TreeView, NodeImagesAndStylesReachTheScreen) {
  PickerLogic logic;
  QNOffscreenDialog dialog(logic, kTemplate);
  ASSERT_TRUE(dialog.IsOpen());
  EXPECT_EQ(dialog.TreeNodeCount(kTree), 4);
  for (int node : {kClassNode, kDimensionNode, kDetailNode, kMeasureNode}) {
    EXPECT_TRUE(dialog.HasImage(kTree, node)) << "node " << node;
  }

  QTreeView* view = FindTreeView();
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  QModelIndex cls = model->index(0, 0);
  QModelIndex dimension = model->index(0, 0, cls);
  QModelIndex detail = model->index(1, 0, cls);
  QModelIndex measure = model->index(2, 0, cls);
  ASSERT_EQ(measure.data().toString(), "Revenue");
  EXPECT_TRUE(detail.data(Qt::FontRole).value<QFont>().italic());
  EXPECT_FALSE(dimension.data(Qt::FontRole).isValid());

  QImage picture = view->viewport()->grab().toImage();
  // The dimension's cube is drawn in its row; the greyed measure's text is
  // lighter than the dimension's.
  QRgb cubeFace = QNBitmapImage(kNodeBitmap, kDimension).pixel(4, 8);
  EXPECT_TRUE(IconHasColour(picture, view->visualRect(dimension), cubeFace));
  EXPECT_FALSE(IconHasColour(picture, view->visualRect(measure), cubeFace));
  EXPECT_GT(DarkestText(picture, view->visualRect(measure)), DarkestText(picture, view->visualRect(dimension)) + 40);
  // The open class shows its open folder.
  QRgb openFlap = QNBitmapImage(kNodeBitmap, kClassOpen).pixel(12, 11);  // the flap, not in the closed folder
  EXPECT_TRUE(IconHasColour(picture, view->visualRect(cls), openFlap));
}

TEST_F(TreeView, RefillOfTwentyThousandNodesShowsWithItsSelectionInView) {
  PickerLogic logic;
  QNOffscreenDialog dialog(logic, kTemplate);
  ASSERT_TRUE(dialog.IsOpen());
  ASSERT_TRUE(dialog.Click(kRefill));
  ASSERT_EQ(logic.tree->Count(), kClasses * (kObjectsPerClass + 1));
  EXPECT_EQ(dialog.TreeNodeCount(kTree), logic.tree->Count());
  EXPECT_EQ(dialog.ItemCount(kTree), kClasses);
  int last = logic.tree->Count() - 1;
  EXPECT_EQ(dialog.SelectedIndexes(kTree), QNIntArray({last}));
  EXPECT_TRUE(dialog.IsExpanded(kTree, logic.tree->Parent(last)));
  QTreeView* view = FindTreeView();
  ASSERT_NE(view, nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));

  // The user picks a node deep in the tree: the logic hears its number.
  int picked = 150 * (kObjectsPerClass + 1) + 42;
  logic.events.clear();
  ASSERT_TRUE(dialog.Select(kTree, picked));
  EXPECT_EQ(logic.tree->SelectedNode(), picked);
  ASSERT_FALSE(logic.events.empty());
  const QNDialogEvent& e = logic.events.back();
  EXPECT_EQ(e.control, kTree);
  EXPECT_EQ(e.code, kQNNotifyTreeSelect);
  EXPECT_EQ(e.detail, picked);
}

TEST_F(TreeView, RefillKeepsTheRememberedFirstVisibleNode) {
  PickerLogic logic;
  QNOffscreenDialog dialog(logic, kTemplate);
  ASSERT_TRUE(dialog.IsOpen());
  ASSERT_TRUE(dialog.Click(kRefill));
  QTreeView* view = FindTreeView();
  ASSERT_NE(view, nullptr);
  auto topNode = [&] {
    QApplication::processEvents();
    auto* model = static_cast<const QNQtTreeModel*>(view->model());
    return model->NodeOf(view->indexAt(QPoint(1, 1)));
  };
  constexpr int kTop = 40 * (kObjectsPerClass + 1);  // a class far down, not the selection's
  // Refill again, the way a tree list does it: rebuilt, then the
  // remembered first visible node restored, all inside one suspension.
  logic.react = [&](QNTreeControl& tree) {
    tree.SuspendRedraw();
    tree.DeleteAll();
    for (int c = 0; c < kClasses; ++c) {
      int cls = logic.Add(-1, "Class " + std::to_string(c), kClassClosed, kClassOpen);
      for (int o = 0; o < kObjectsPerClass; ++o) logic.Add(cls, "Object " + std::to_string(o), kDimension);
    }
    tree.SetFirstVisible(kTop);
    tree.ResumeRedraw();
  };
  ASSERT_TRUE(dialog.Click(kRefill));
  EXPECT_EQ(logic.tree->FirstVisible(), kTop);
  EXPECT_EQ(topNode(), kTop);
  ASSERT_TRUE(dialog.Click(kRefill));
  EXPECT_EQ(topNode(), kTop);
}

TEST_F(TreeView, NodesAddedBetweenEventsAppearWithoutARebuild) {
  PickerLogic logic;
  QNOffscreenDialog dialog(logic, kTemplate);
  ASSERT_TRUE(dialog.IsOpen());
  QTreeView* view = FindTreeView();
  ASSERT_NE(view, nullptr);
  QPersistentModelIndex dimension = view->model()->index(0, 0, view->model()->index(0, 0));
  ASSERT_TRUE(dimension.isValid());

  // No sync: the model follows the control on its own.
  int added = logic.Add(kClassNode, "Country", kDimension);
  EXPECT_EQ(dialog.TreeNodeCount(kTree), 5);
  EXPECT_TRUE(dialog.HasImage(kTree, added));
  logic.tree->DeleteNode(kMeasureNode);
  EXPECT_EQ(dialog.TreeNodeCount(kTree), 4);
  // Rows elsewhere were not rebuilt: the index the view held still names its node.
  ASSERT_TRUE(dimension.isValid());
  EXPECT_EQ(dimension.data().toString(), "City");
}

}  // namespace
