// Check-box tree items: a tree control with check marks shows a check box
// per node through the item model, a user's toggle changes the node's mark
// and then tells the toggle handler, and a tree without marks shows none.
#include <gtest/gtest.h>

#include <QSignalSpy>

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

}  // namespace
