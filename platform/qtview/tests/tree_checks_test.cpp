// Check-box tree items: a tree control with check marks shows a check box
// per node through the item model, a user's toggle changes the node's mark
// and then tells the toggle handler, and a tree without marks shows none.
// Drags between trees: the data names the window and the source control; a
// drop is taken only from another tree of the same window.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QSignalSpy>

#include <memory>

#include <vector>

#include "qtview/offscreen.h"
#include "tree_model.h"

namespace {

class TreeChecks : public testing::Test {
 protected:
  void SetUp() override {
    QNOffscreenSession();
    control_.InsertLast(-1, "Customer");
    control_.InsertLast(0, "City");
  }
  QNTreeControl control_;
};

TEST_F(TreeChecks, ATreeWithoutMarksShowsNoCheckBoxAndRefusesToggles) {
  QNQtTreeModel model(control_);
  const QModelIndex customer = model.IndexOf(0);
  EXPECT_FALSE(model.flags(customer) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model.data(customer, Qt::CheckStateRole).isValid());
  EXPECT_FALSE(model.setData(customer, Qt::Checked, Qt::CheckStateRole));
  EXPECT_FALSE(control_.IsChecked(0));
}

TEST_F(TreeChecks, AToggleChangesTheMarkThenTellsTheHandler) {
  control_.SetCheckMarks(true);
  control_.SetCheck(1, true);
  QNQtTreeModel model(control_);
  std::vector<std::pair<int, bool>> told;  // node, its mark when told
  model.SetCheckToggled([&](int node) { told.emplace_back(node, control_.IsChecked(node)); });
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

  const QModelIndex customer = model.IndexOf(0);
  const QModelIndex city = model.IndexOf(1);
  EXPECT_TRUE(model.flags(customer) & Qt::ItemIsUserCheckable);
  EXPECT_EQ(model.data(customer, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(model.data(city, Qt::CheckStateRole).toInt(), Qt::Checked);

  EXPECT_TRUE(model.setData(customer, Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(control_.IsChecked(0));
  EXPECT_TRUE(model.setData(city, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(control_.IsChecked(1));
  // Asking for the mark a node has is no toggle.
  EXPECT_TRUE(model.setData(city, Qt::Unchecked, Qt::CheckStateRole));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], std::make_pair(0, true));
  EXPECT_EQ(told[1], std::make_pair(1, false));
  EXPECT_EQ(changed.count(), 2);

  // A logic that sets a mark back is shown at once.
  control_.SetCheck(1, true);
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(model.data(city, Qt::CheckStateRole).toInt(), Qt::Checked);
  // Other roles are not the model's to change.
  EXPECT_FALSE(model.setData(city, QString("Town"), Qt::EditRole));
}

TEST(TreeDrags, ADropFromAnotherTreeOfTheWindowReachesTheHandler) {
  QNOffscreenSession();
  QNDialogState window;
  QNTreeControl* objects = window.Models().Tree(1000);
  QNTreeControl* sorts = window.Models().Tree(1003);
  QNTreeControl* plain = window.Models().Tree(1010);
  for (QNTreeControl* tree : {objects, sorts, plain})
    for (const char* text : {"Customer", "City"}) tree->InsertLast(-1, text);
  objects->SetDragDrop(true);
  sorts->SetDragDrop(true);
  QNQtTreeModel from(*objects);
  QNQtTreeModel onto(*sorts);
  QNQtTreeModel other(*plain);
  from.SetDragSource(&window, 1000);
  onto.SetDragSource(&window, 1003);
  other.SetDragSource(&window, 1010);
  std::vector<std::pair<int, int>> drops;  // source, node
  onto.SetDropped([&](int source, int node) { drops.emplace_back(source, node); });
  from.SetDropped([&](int source, int node) { drops.emplace_back(source, node); });

  EXPECT_TRUE(from.flags(from.IndexOf(0)) & Qt::ItemIsDragEnabled);
  EXPECT_TRUE(onto.flags(QModelIndex()) & Qt::ItemIsDropEnabled);  // the empty area
  EXPECT_FALSE(other.flags(other.IndexOf(0)) & Qt::ItemIsDragEnabled);
  EXPECT_EQ(other.mimeData({other.IndexOf(0)}), nullptr);

  objects->Select(1);
  std::unique_ptr<QMimeData> data(from.mimeData({from.IndexOf(1)}));
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(kQNTreeMimeType));
  // Onto a node, between nodes (row 1 of the top level), onto the empty area.
  EXPECT_FALSE(onto.dropMimeData(data.get(), Qt::CopyAction, -1, 0, onto.IndexOf(0)));
  EXPECT_FALSE(onto.dropMimeData(data.get(), Qt::CopyAction, 1, 0, QModelIndex()));
  EXPECT_FALSE(onto.dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
  ASSERT_EQ(drops.size(), 3u);
  EXPECT_EQ(drops[0], std::make_pair(1000, 0));
  EXPECT_EQ(drops[1], std::make_pair(1000, 1));
  EXPECT_EQ(drops[2], std::make_pair(1000, -1));

  // Refused: onto its own tree, onto a tree without drops, with no
  // selection to drag, from another window, foreign data.
  drops.clear();
  EXPECT_FALSE(from.canDropMimeData(data.get(), Qt::CopyAction, -1, 0, QModelIndex()));
  from.dropMimeData(data.get(), Qt::CopyAction, -1, 0, QModelIndex());
  EXPECT_FALSE(other.canDropMimeData(data.get(), Qt::CopyAction, -1, 0, QModelIndex()));
  QNDialogState elsewhere;
  QNQtTreeModel stranger(*sorts);
  stranger.SetDragSource(&elsewhere, 1003);
  EXPECT_FALSE(stranger.canDropMimeData(data.get(), Qt::CopyAction, -1, 0, QModelIndex()));
  QMimeData foreign;
  foreign.setData(kQNTreeMimeType, QByteArray("not a drag"));
  EXPECT_FALSE(onto.canDropMimeData(&foreign, Qt::CopyAction, -1, 0, QModelIndex()));
  objects->ClearSelection();
  EXPECT_FALSE(onto.canDropMimeData(data.get(), Qt::CopyAction, -1, 0, QModelIndex()));
  EXPECT_TRUE(drops.empty());
}

}  // namespace
