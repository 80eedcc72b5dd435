// The sort dialog in a real window, offscreen: every template control shown
// with its text, a picture that is not blank, and the drags between its two
// tree views (clicked selections, then the views' own drag data dropped on
// the other view's model) adding and removing sorts; a drop onto the view
// the drag came from is refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "qpan/sort_dialog.h"
#include "qtview/offscreen.h"
#include "query/query.h"
#include "query/request.h"
#include "query/sort_part.h"
#include "sort_dialog_fixture.h"
#include "testkit/temp_dir.h"
#include "viewkit/templates.h"

namespace {

using namespace qpan_sort_test;
using Dialog = CQPSortDialog;

// The window's tree view whose first top-level row shows the text.
QTreeView* ViewStartingWith(const QString& text) {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* view = qobject_cast<QTreeView*>(widget);
    if (view && view->model() && view->model()->rowCount() > 0 &&
        view->model()->index(0, 0).data().toString() == text)
      return view;
  }
  return nullptr;
}

// Drags the view's selected nodes onto the empty area of the target view, as
// the view's drag hands its model's data to the view it is dropped on.
bool Drag(QTreeView* from, QTreeView* onto) {
  std::unique_ptr<QMimeData> data(from->model()->mimeData(from->selectionModel()->selectedIndexes()));
  if (!data || !onto->model()->canDropMimeData(data.get(), Qt::CopyAction, -1, 0, QModelIndex())) return false;
  onto->model()->dropMimeData(data.get(), Qt::CopyAction, -1, 0, QModelIndex());
  return true;
}

TEST(SortDialogWindow, ShowsItsTemplateAndDragsBetweenItsTrees) {
  QNOffscreenSession();
  auto universe = SortUniverse();
  ASSERT_TRUE(universe);
  _QNQuery query(QNString("sorting"), universe.get());
  ASSERT_NE(query.AddRequest(), nullptr);
  _QNRequest* request = query.RequestAt(0);
  request->SortPart()->AddSort(kName, 0);

  CQPSortDialog dialog(nullptr, request);
  QNOffscreenDialog window(dialog);
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(window.Title(), "Sort");
  const QNTemplate* layout = QNFindTemplate(Dialog::kTemplate);
  ASSERT_NE(layout, nullptr);
  for (const QNTemplateControl& line : layout->Controls()) {
    SCOPED_TRACE(line.id);
    EXPECT_TRUE(window.IsVisible(line.id));
    if (line.textNumber != 0) {
      EXPECT_EQ(window.Text(line.id), line.Text());
    }
  }
  EXPECT_EQ(window.WidgetClass(Dialog::kControlObjects), "QTreeView");
  EXPECT_TRUE(window.HasImage(Dialog::kControlSorts, 0));
  EXPECT_TRUE(window.HasImage(Dialog::kControlSortPicture));
  const QNOffscreenPicture picture = window.Judge();
  EXPECT_TRUE(picture.hasContent) << picture.differingFraction;
  EXPECT_TRUE(window.SavePng((QNTestTempDir("qpan-sort-window") / "sort.png").string()));

  QTreeView* objects = ViewStartingWith("Customer");
  QTreeView* sorts = ViewStartingWith("Name");
  ASSERT_NE(objects, nullptr);
  ASSERT_NE(sorts, nullptr);
  EXPECT_TRUE(objects->dragEnabled());
  EXPECT_TRUE(sorts->acceptDrops());

  // Objects onto the sorts: added, ascending.
  ASSERT_TRUE(window.Select(Dialog::kControlObjects, kNodeCity));
  ASSERT_TRUE(Drag(objects, sorts));
  ASSERT_EQ(window.ItemCount(Dialog::kControlSorts), 2);
  EXPECT_EQ(window.ItemText(Dialog::kControlSorts, 1), "City");

  // Onto the tree the drag came from: refused.
  ASSERT_TRUE(window.Select(Dialog::kControlSorts, 1));
  EXPECT_FALSE(Drag(sorts, sorts));
  EXPECT_EQ(window.ItemCount(Dialog::kControlSorts), 2);

  // Sorts onto the objects: removed.
  ASSERT_TRUE(Drag(sorts, objects));
  ASSERT_EQ(window.ItemCount(Dialog::kControlSorts), 1);
  EXPECT_EQ(window.ItemText(Dialog::kControlSorts, 0), "Name");

  ASSERT_TRUE(window.Select(Dialog::kControlObjects, kNodeRevenue));
  ASSERT_TRUE(Drag(objects, sorts));
  ASSERT_TRUE(window.Click(kQNControlOK));
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), kQNControlOK);
  ASSERT_EQ(request->SortPart()->GetSortCount(), 2);
  EXPECT_EQ(request->SortPart()->GetObjectId(1), kRevenue);
}

}  // namespace
