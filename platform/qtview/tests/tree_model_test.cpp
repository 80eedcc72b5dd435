// The item model over a tree control: rows follow the control's inserts,
// removals and changes one by one (a model tester checks every step), a
// suspended fill of 20,000 nodes reaches views as one reset, and the
// node's images and style bits show in their roles.
#include "tree_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTreeView>

#include <string>
#include <vector>

#include "icons.h"
#include "qtview/offscreen.h"
#include "viewkit/image_list.h"

namespace {

constexpr int kNodeBitmap = 7002;
constexpr int kNodeImageWidth = 16;

// The model tester reports through Qt's warnings; a test fails on any.
class WarningCatcher {
 public:
  WarningCatcher() { previous_ = qInstallMessageHandler(&WarningCatcher::Handle); }
  ~WarningCatcher() { qInstallMessageHandler(previous_); }
  static std::vector<std::string>& Warnings() {
    static std::vector<std::string> warnings;
    return warnings;
  }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) Warnings().push_back(message.toStdString());
  }
  QtMessageHandler previous_ = nullptr;
};

class TreeModel : public testing::Test {
 protected:
  void SetUp() override {
    QNOffscreenSession();
    WarningCatcher::Warnings().clear();
  }
  void TearDown() override {
    for (const std::string& warning : WarningCatcher::Warnings()) ADD_FAILURE() << "Qt: " << warning;
  }

  // The texts of the model's rows in pre-order, indented by depth.
  static void Walk(const QAbstractItemModel& model, const QModelIndex& parent, int depth, std::vector<std::string>& out) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
      QModelIndex index = model.index(row, 0, parent);
      out.push_back(std::string(static_cast<size_t>(depth), ' ') + index.data().toString().toStdString());
      Walk(model, index, depth + 1, out);
    }
  }
  static std::vector<std::string> Rows(const QAbstractItemModel& model) {
    std::vector<std::string> out;
    Walk(model, QModelIndex(), 0, out);
    return out;
  }
  // The same from the control, node by node in numbering order.
  std::vector<std::string> Nodes() const {
    std::vector<std::string> out;
    for (int node = 0; node < control_.Count(); ++node) {
      int depth = 0;
      for (int up = control_.Parent(node); up >= 0; up = control_.Parent(up)) ++depth;
      out.push_back(std::string(static_cast<size_t>(depth), ' ') + control_.Text(node).c_str());
    }
    return out;
  }

  WarningCatcher catcher_;
  QNTreeControl control_;
};

TEST_F(TreeModel, FollowsInsertsRemovalsAndResetsRowByRow) {
  int a = control_.InsertLast(-1, "A");
  control_.InsertLast(-1, "B");
  control_.InsertLast(a, "a1");
  int b = control_.NextSibling(a);  // numbered after A's child now
  ASSERT_EQ(control_.Text(b), QNString("B"));
  QNQtTreeModel model(control_);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  QPersistentModelIndex bIndex = model.IndexOf(b);

  // An insert under A, before its child: one row inserted at its place, B's index still B.
  int a0 = control_.InsertBefore(control_.FirstChild(0), "a0");
  ASSERT_GE(a0, 0);
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted[0][0].value<QModelIndex>(), model.IndexOf(0));
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  EXPECT_EQ(inserted[0][2].toInt(), 0);
  ASSERT_TRUE(bIndex.isValid());
  EXPECT_EQ(bIndex.data().toString(), "B");
  EXPECT_EQ(model.NodeOf(bIndex), control_.NextSibling(0));
  EXPECT_EQ(Rows(model), Nodes());

  // A top-level node after A, and children under B.
  control_.InsertAfter(0, "A2");
  int bNode = model.NodeOf(bIndex);
  control_.InsertLast(bNode, "b1");
  control_.InsertLast(bNode, "b2");
  EXPECT_EQ(inserted.count(), 4);
  EXPECT_EQ(Rows(model), Nodes());

  // Removing A with its children is one removal of one row.
  ASSERT_TRUE(control_.DeleteNode(0));
  ASSERT_EQ(removed.count(), 1);
  EXPECT_FALSE(removed[0][0].value<QModelIndex>().isValid());
  EXPECT_EQ(removed[0][1].toInt(), 0);
  EXPECT_EQ(Rows(model), Nodes());
  EXPECT_EQ(Rows(model), (std::vector<std::string>{"A2", "B", " b1", " b2"}));
  EXPECT_EQ(bIndex.data().toString(), "B");

  control_.DeleteAll();
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(bIndex.isValid());
}

TEST_F(TreeModel, IndexOfAGoneNodeAnswersNothing) {
  int a = control_.InsertLast(-1, "A");
  control_.InsertLast(a, "a1");
  QNQtTreeModel model(control_);
  QModelIndex child = model.index(0, 0, model.index(0, 0));
  ASSERT_EQ(child.data().toString(), "a1");
  control_.DeleteNode(a);
  EXPECT_EQ(model.NodeOf(child), -1);
  EXPECT_FALSE(child.data().isValid());
  EXPECT_FALSE(model.parent(child).isValid());
  EXPECT_EQ(model.rowCount(child), 0);
  EXPECT_EQ(model.flags(child), Qt::NoItemFlags);
  EXPECT_FALSE(model.IndexOf(5).isValid());
  EXPECT_FALSE(model.IndexOf(-1).isValid());
}

TEST_F(TreeModel, TextIsShownAsUtf8) {
  control_.InsertLast(-1, "Ann\xC3\xA9" "e \xE2\x82\xAC");
  QNQtTreeModel model(control_);
  EXPECT_EQ(model.index(0, 0).data().toString(), QString::fromUtf8("Année €"));
}

TEST_F(TreeModel, SuspendedFillOfTwentyThousandNodesIsOneReset) {
  constexpr int kClasses = 200;
  constexpr int kObjectsPerClass = 99;
  control_.InsertLast(-1, "old");
  QNQtTreeModel model(control_);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  QTreeView view;
  view.setUniformRowHeights(true);
  view.setModel(&model);
  view.resize(300, 400);
  view.show();
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  control_.SuspendRedraw();
  control_.SuspendRedraw();  // suspensions nest, as Refill's inside a caller's
  control_.DeleteAll();
  for (int c = 0; c < kClasses; ++c) {
    int cls = control_.InsertLast(-1, "class " + std::to_string(c));
    for (int o = 0; o < kObjectsPerClass; ++o) control_.InsertLast(cls, "object " + std::to_string(o));
  }
  control_.ResumeRedraw();
  EXPECT_TRUE(model.IsBatching());
  EXPECT_EQ(reset.count(), 0);
  control_.ResumeRedraw();
  EXPECT_FALSE(model.IsBatching());

  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(inserted.count(), 0);
  ASSERT_EQ(control_.Count(), kClasses * (kObjectsPerClass + 1));
  EXPECT_EQ(model.rowCount(), kClasses);
  EXPECT_EQ(Rows(model), Nodes());

  // The view shows the new rows: the last class can be scrolled to.
  QModelIndex last = model.index(kClasses - 1, 0);
  view.expand(last);
  view.scrollTo(model.index(kObjectsPerClass - 1, 0, last));
  QApplication::processEvents();
  EXPECT_TRUE(view.visualRect(model.index(kObjectsPerClass - 1, 0, last)).isValid());

  // Outside a suspension the next insert is a row again.
  control_.InsertLast(-1, "after");
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(reset.count(), 1);
}

TEST_F(TreeModel, SuspensionWithoutStructuralChangeIsNoReset) {
  int a = control_.InsertLast(-1, "A");
  QNQtTreeModel model(control_);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  control_.SuspendRedraw();
  control_.Select(a);
  control_.SetText(a, "A'");
  control_.ResumeRedraw();
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(model.index(0, 0).data().toString(), "A'");
}

// The pixels of an icon in one mode, as painted by the images table.
QImage IconImage(const QVariant& decoration, QIcon::Mode mode) {
  QIcon icon = decoration.value<QIcon>();
  return icon.pixmap(QSize(kNodeImageWidth, 15), mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage TableImage(int index) { return QNBitmapImage(kNodeBitmap, index).convertToFormat(QImage::Format_ARGB32_Premultiplied); }

TEST_F(TreeModel, ImagesComeFromTheImageListByKind) {
  QNImageList images(kNodeBitmap, kNodeImageWidth);
  int cls = control_.InsertLast(-1, "class");
  int cond = control_.InsertLast(cls, "condition");
  int plain = control_.InsertLast(-1, "no images");
  control_.SetImage(cls, kQNTreeImageNormal, 2);
  control_.SetImage(cls, kQNTreeImageSelected, 2);
  control_.SetImage(cls, kQNTreeImageExpanded, 3);
  control_.SetImage(cond, kQNTreeImageNormal, 30);
  control_.SetImage(cond, kQNTreeImageSelected, 2);
  control_.SetImage(cond, kQNTreeImageExpanded, 3);
  QNQtTreeModel model(control_);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

  // Without an image list nothing is drawn.
  EXPECT_FALSE(model.IndexOf(cls).data(Qt::DecorationRole).isValid());

  ASSERT_TRUE(control_.SetImageList(&images));
  QVariant clsIcon = model.IndexOf(cls).data(Qt::DecorationRole);
  ASSERT_TRUE(clsIcon.isValid());
  EXPECT_EQ(IconImage(clsIcon, QIcon::Normal), TableImage(2));
  QVariant condIcon = model.IndexOf(cond).data(Qt::DecorationRole);
  EXPECT_EQ(IconImage(condIcon, QIcon::Normal), TableImage(30));
  EXPECT_EQ(IconImage(condIcon, QIcon::Selected), TableImage(2));
  EXPECT_FALSE(model.IndexOf(plain).data(Qt::DecorationRole).isValid());

  // Expanded, the class shows its kind-3 image; the view is told.
  changed.clear();
  ASSERT_TRUE(control_.Expand(cls));
  ASSERT_GE(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<QModelIndex>(), model.IndexOf(cls));
  EXPECT_EQ(IconImage(model.IndexOf(cls).data(Qt::DecorationRole), QIcon::Normal), TableImage(3));

  // A default image stands in for a node without its own.
  changed.clear();
  control_.SetDefaultImage(kQNTreeImageNormal, 4);
  EXPECT_EQ(IconImage(model.IndexOf(plain).data(Qt::DecorationRole), QIcon::Normal), TableImage(4));

  // An index the table lacks draws nothing rather than failing.
  control_.SetImage(plain, kQNTreeImageNormal, 999);
  EXPECT_TRUE(IconImage(model.IndexOf(plain).data(Qt::DecorationRole), QIcon::Normal).isNull());
}

TEST_F(TreeModel, StyleBitsShowAsItalicAndGreyed) {
  struct Case {
    uint32_t style;
    bool italic;
    bool greyed;
  };
  const Case cases[] = {
      {0, false, false},
      {kQNTreeStyleItalic, true, false},
      {kQNTreeStyleGreyed, false, true},
      {kQNTreeStyleItalic | kQNTreeStyleGreyed, true, true},
  };
  int node = control_.InsertLast(-1, "object");
  QNQtTreeModel model(control_);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QColor disabled = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
  uint32_t shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    changed.clear();
    ASSERT_TRUE(control_.SetStyle(node, c.style));
    // A change repaints the row.
    if (c.style != shown) {
      EXPECT_EQ(changed.count(), 1);
    }
    shown = c.style;
    QModelIndex index = model.IndexOf(node);
    QVariant font = index.data(Qt::FontRole);
    QVariant brush = index.data(Qt::ForegroundRole);
    EXPECT_EQ(font.isValid() && font.value<QFont>().italic(), c.italic);
    EXPECT_EQ(brush.isValid(), c.greyed);
    if (c.greyed) {
      EXPECT_EQ(brush.value<QBrush>().color(), disabled);
    }
    // Greyed nodes stay selectable: the lists decide what choosing one means.
    EXPECT_TRUE(model.flags(index) & Qt::ItemIsSelectable);
  }
}

}  // namespace
