// Panel panes on the screen: the QPainter-backed painter, pane widgets side
// by side in a splitter (painting, clicks, double-clicks and a context menu
// answered by a real menu), drag descriptors as MIME data and drops between
// the panes with their modifiers (Ctrl copy, Shift exchange).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSplitter>
#include <QWindow>
#include <QtTest/QTest>
#include <memory>

#include "in_place_editor.h"
#include "pane_widget.h"
#include "panelbase/item_list.h"
#include "panelbase/pane_container.h"
#include "picture_check.h"
#include "qt_painter.h"
#include "qtview/offscreen.h"
#include "testkit/temp_dir.h"
#include "viewkit/popup_menu.h"

namespace {

constexpr int kResults = 101;
constexpr int kConditions = 102;
constexpr int kSortCommand = 41911;
constexpr int kRemoveCommand = 42112;

// QNQtPainter on an image: fills, frames and lines land on the pixels they
// name, in the colours of their entries.
TEST(QtPainter, DrawsWhereAndInWhatItIsTold) {
  QNOffscreenSession();
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter qt(&image);
  QNQtPainter painter(&qt, QApplication::palette());
  painter.FillRect({2, 2, 10, 10}, kQNPaletteSecond);
  painter.FillRect({12, 2, 20, 10}, 0);  // no palette entry: nothing
  painter.FillRect({12, 2, 20, 10}, 5);
  painter.DrawFrame({20, 12, 30, 20});
  painter.DrawLine({0, 25}, {9, 25});
  painter.FillColour({30, 0, 40, 5}, kQNColourSelection);
  qt.end();

  EXPECT_EQ(image.pixelColor(2, 2), QNQtPainter::PaletteFill(kQNPaletteSecond));
  EXPECT_EQ(image.pixelColor(9, 9), QNQtPainter::PaletteFill(kQNPaletteSecond));
  EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white)) << "right and bottom are excluded";
  EXPECT_EQ(image.pixelColor(15, 5), QColor(Qt::white));
  // The frame lies just inside the rectangle.
  EXPECT_EQ(image.pixelColor(20, 12), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(29, 19), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(25, 16), QColor(Qt::white)) << "a frame does not fill";
  // Both ends of a line.
  EXPECT_EQ(image.pixelColor(0, 25), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(9, 25), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(10, 25), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(35, 2), QApplication::palette().color(QPalette::Highlight));
}

TEST(QtPainter, PaletteEntriesAreDistinctTints) {
  for (int a = kQNPaletteFirst; a <= kQNPaletteFourth; ++a) {
    EXPECT_TRUE(QNQtPainter::PaletteFill(a).isValid()) << a;
    for (int b = a + 1; b <= kQNPaletteFourth; ++b) EXPECT_NE(QNQtPainter::PaletteFill(a), QNQtPainter::PaletteFill(b));
  }
  EXPECT_FALSE(QNQtPainter::PaletteFill(0).isValid());
  EXPECT_FALSE(QNQtPainter::PaletteFill(kQNPaletteFourth + 1).isValid());
}

// Measuring with the screen's metrics: a real font, texts that grow with
// their length, and text drawn in its colour entries.
TEST(QtPainter, MeasuresAndDrawsText) {
  QNOffscreenSession();
  QNQtPainterSource source;
  std::unique_ptr<QNPainter> measuring = source.MakePainter();
  measuring->SelectFont(QNPanelFont());
  const QNFontMeasure measure = measuring->MeasureFont();
  EXPECT_GT(measure.ascent, 0);
  EXPECT_GT(measure.descent, 0);
  EXPECT_GT(measure.averageWidth, 0);
  EXPECT_EQ(measure.RowHeight(), 2 * (measure.ascent + measure.descent + measure.leading));
  EXPECT_LT(measuring->TextExtent("Country").width, measuring->TextExtent("Country of the customer").width);
  EXPECT_EQ(measuring->TextExtent("").width, 0);
  QNPanelFont bigger;
  bigger.pointSize = 20;
  measuring->SelectFont(bigger);
  EXPECT_GT(measuring->MeasureFont().ascent, measure.ascent);

  QImage image(120, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter qt(&image);
  QNQtPainter painter(&qt, QApplication::palette());
  painter.SelectFont(QNPanelFont());
  painter.DrawText({2, 2}, "Revenue", kQNColourSelectionText, kQNColourSelection);
  qt.end();
  const QColor background = QApplication::palette().color(QPalette::Highlight);
  EXPECT_EQ(image.pixelColor(2, 2), background) << "the text's background is its entry's";
  const QColor text = QApplication::palette().color(QPalette::HighlightedText);
  int textPixels = 0;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y) textPixels += image.pixelColor(x, y) == text ? 1 : 0;
  EXPECT_GT(textPixels, 0);
}

TEST(DragMime, DescriptorsRoundTripAndStrayBytesAreRefused) {
  QNDragDescriptor d;
  d.owner = kResults;
  d.zone = 1;
  d.object = 0x1234567;
  d.index = 2;
  d.sortKind = kQNSortKindSecond;
  d.point = {-3, 40};
  const QByteArray bytes = QNEncodeDragDescriptor(d);
  ASSERT_EQ(QNDecodeDragDescriptor(bytes), d);
  EXPECT_FALSE(QNDecodeDragDescriptor(QByteArray()));
  EXPECT_FALSE(QNDecodeDragDescriptor(bytes.left(bytes.size() - 1)));
  EXPECT_FALSE(QNDecodeDragDescriptor(bytes + QByteArray(1, 'x')));
  QByteArray wrongMagic = bytes;
  wrongMagic[0] = static_cast<char>(wrongMagic[0] ^ 0x7F);
  EXPECT_FALSE(QNDecodeDragDescriptor(wrongMagic));
}

// An item with a fill of its kind behind its label, as panels' items have.
class FilledItem : public QNPanelItem {
 public:
  FilledItem(std::string_view label, int32_t object, int fill) : QNPanelItem(label, object), fill_(fill) {}
  void Draw(QNPainter& painter) override {
    painter.FillRect(Rect(), fill_);
    painter.DrawFrame(Rect());
    painter.DrawText(TextOrigin(painter), Label().view(), TextEntry(), fill_ == 0 ? BackgroundEntry() : kQNColourWindow);
  }

 private:
  int fill_;
};

// A panel's container: what the hooks saw, and drops between the two
// panes, whose effect follows the modifiers.
class RecordingContainer : public QNPaneContainer {
 public:
  int GetDropEffect(const QNDragDescriptor& source, const QNDragDescriptor& target) override {
    if (source.owner == target.owner) return DefaultDropEffect(source, target);
    if (!target.IsItem()) return kQNDropNone;
    if (CopyModifier()) return kQNDropCopy;
    return ExchangeModifier() ? kQNDropExchange : kQNDropMove;
  }
  bool Drop(const QNDragDescriptor& source, const QNDragDescriptor& target) override {
    ++drops;
    dropSource = source;
    dropTarget = target;
    dropCopied = CopyModifier();
    dropExchanged = ExchangeModifier();
    return true;
  }
  void OnItemClick(QNPoint /*point*/, const QNDragDescriptor& target) override { clicks.push_back(target); }
  void OnItemDoubleClick(const QNDragDescriptor& target) override { doubleClicks.push_back(target); }

  std::vector<QNDragDescriptor> clicks;
  std::vector<QNDragDescriptor> doubleClicks;
  int drops = 0;
  QNDragDescriptor dropSource;
  QNDragDescriptor dropTarget;
  bool dropCopied = false;
  bool dropExchanged = false;
};

// A pane whose context menu asks the UI service, and whose double-click
// edits the item's label in place (in pane coordinates).
class MenuPane : public QNPane {
 public:
  using QNPane::QNPane;
  bool OnDoubleClick(QNPoint point) override {
    const int index = Layout()->HitTest(point);
    QNPanelItem* item = Layout()->Item(index);
    if (!item) return false;
    QNInPlaceEditRequest request;
    request.rect = item->Rect();
    request.text = item->Label();
    QNAcceptAllEditLogic logic;
    const QNInPlaceEditResult result = QNUI::EditInPlace(request, logic);
    if (result.committed) item->SetLabel(result.text.view());
    return true;
  }
  bool OnContextMenu(QNPoint point) override {
    QNPopupMenu menu;
    menu.title = QNString("Conditions");
    menu.x = point.x;
    menu.y = point.y;
    menu.Add(kSortCommand, "Sort Ascending").AddSeparator().Add(kRemoveCommand, "Remove", false);
    answers.push_back(QNUI::PopupMenu(menu));
    return true;
  }
  std::vector<int> answers;
};

// Two panes of three items side by side in a splitter, shown offscreen.
class PaneWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QNOffscreenSession();
    container_.SetPainterSource(&painters_);
    auto results = std::make_unique<QNPane>(kResults, "Result Objects", 1);
    results->SetLayout(std::make_unique<QNItemList>(true, false, true));
    container_.AddPane(std::move(results));
    auto conditions = std::make_unique<MenuPane>(kConditions, "Conditions", 2);
    conditions->SetLayout(std::make_unique<QNItemList>(false, true, true));
    menuPane_ = conditions.get();
    container_.AddPane(std::move(conditions));
    for (const int id : {kResults, kConditions}) {
      for (int i = 0; i < 3; ++i) {
        auto item =
            std::make_unique<FilledItem>(QNString::Format("Object %d.%d", id, i).view(), id * 10 + i, kQNPaletteFirst + i);
        item->SetFeature(kQNItemDraggable, true);
        container_.PaneById(id)->Layout()->Add(std::move(item));
      }
    }
    splitter_ = std::make_unique<QSplitter>();
    results_ = new QNQtPaneWidget(*container_.PaneById(kResults), splitter_.get());
    conditions_ = new QNQtPaneWidget(*container_.PaneById(kConditions), splitter_.get());
    splitter_->resize(640, 240);
    splitter_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splitter_.get()));
  }

  // The centre of item `index` of a pane, in its widget.
  [[nodiscard]] QPoint ItemCentre(int pane, int index) const {
    const QNRect& r = container_.PaneById(pane)->Layout()->Item(index)->Rect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  RecordingContainer container_;
  QNQtPainterSource painters_;
  MenuPane* menuPane_ = nullptr;
  std::unique_ptr<QSplitter> splitter_;
  QNQtPaneWidget* results_ = nullptr;
  QNQtPaneWidget* conditions_ = nullptr;
};

TEST_F(PaneWindow, PanesAreSizedLaidOutAndPainted) {
  for (QNQtPaneWidget* widget : {results_, conditions_}) {
    const QNSize client = widget->Pane().ClientSize();
    EXPECT_EQ(client.width, widget->width());
    EXPECT_EQ(client.height, widget->height());
    const QNRect& first = widget->Pane().Layout()->Item(0)->Rect();
    EXPECT_GT(first.Width(), 0) << "items are sized to their labels with the screen's font";
  }
  const QImage picture = splitter_->grab().toImage();
  EXPECT_TRUE(QNJudgePicture(picture).hasContent);
  // The items' fills show where the layout put them.
  const QPoint centre = ItemCentre(kConditions, 1);
  const QImage pane = conditions_->grab().toImage();
  const QNRect& r = container_.PaneById(kConditions)->Layout()->Item(1)->Rect();
  EXPECT_EQ(pane.pixelColor(r.left + 2, centre.y()), QNQtPainter::PaletteFill(kQNPaletteSecond));
  const std::filesystem::path dir = QNTestTempDir("qtview-panes");
  const QString png = QString::fromStdString((dir / "panes.png").string());
  ASSERT_TRUE(picture.save(png, "PNG"));
  EXPECT_TRUE(QNJudgePicture(QImage(png)).hasContent);
}

TEST_F(PaneWindow, ClicksAndDoubleClicksReachTheContainer) {
  QTest::mouseClick(conditions_, Qt::LeftButton, {}, ItemCentre(kConditions, 2));
  ASSERT_EQ(container_.clicks.size(), 1u);
  EXPECT_EQ(container_.clicks[0].owner, kConditions);
  EXPECT_EQ(container_.clicks[0].index, 2);
  EXPECT_EQ(container_.SelectedPane(), container_.PaneById(kConditions));
  EXPECT_EQ(container_.SelectedIndex(), 2);

  // Away from every item: the hook hears of it, the selection stays.
  QTest::mouseClick(results_, Qt::LeftButton, {}, QPoint(results_->width() - 3, results_->height() - 3));
  ASSERT_EQ(container_.clicks.size(), 2u);
  EXPECT_EQ(container_.clicks[1].owner, kResults);
  EXPECT_EQ(container_.clicks[1].index, -1);
  EXPECT_EQ(container_.SelectedIndex(), 2);

  QTest::mouseDClick(results_, Qt::LeftButton, {}, ItemCentre(kResults, 0));
  ASSERT_EQ(container_.doubleClicks.size(), 1u);
  EXPECT_EQ(container_.doubleClicks[0].owner, kResults);
  EXPECT_EQ(container_.doubleClicks[0].object, kResults * 10);
}

TEST_F(PaneWindow, AContextMenuIsAnsweredByTheMenuShown) {
  QNStringList entries;
  bool disabledRefused = false;
  {
    QNOffscreenOnModal answer([&](QNOffscreenModal& menu) {
      EXPECT_EQ(menu.WindowKind(), QNOffscreenModal::Kind::PopupMenu);
      entries = menu.MenuEntries();
      disabledRefused = !menu.ChooseMenuEntry("Remove");
      EXPECT_FALSE(menu.ChooseMenuEntry("No such entry"));
      EXPECT_TRUE(menu.ChooseMenuEntry("Sort Ascending"));
    });
    const QPoint at = ItemCentre(kConditions, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, conditions_->mapToGlobal(at));
    QApplication::sendEvent(conditions_, &event);
    EXPECT_TRUE(answer.Seen());
  }
  ASSERT_EQ(entries.Count(), 2);
  EXPECT_EQ(entries.At(0), QNString("Sort Ascending"));
  EXPECT_EQ(entries.At(1), QNString("Remove"));
  EXPECT_TRUE(disabledRefused);
  {
    QNOffscreenOnModal dismiss([](QNOffscreenModal& menu) { menu.Cancel(); });
    const QPoint at = ItemCentre(kConditions, 1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, conditions_->mapToGlobal(at));
    QApplication::sendEvent(conditions_, &event);
    EXPECT_TRUE(dismiss.Seen());
  }
  EXPECT_EQ(menuPane_->answers, (std::vector<int>{kSortCommand, 0}));
}

TEST_F(PaneWindow, AnEditInPlaceOpensOverThePaneThatAsks) {
  const QNRect& r = container_.PaneById(kConditions)->Layout()->Item(1)->Rect();
  QWidget* parent = nullptr;
  QRect geometry;
  QNOffscreenOnModal steps([&](QNOffscreenModal& editor) {
    ASSERT_EQ(editor.WindowKind(), QNOffscreenModal::Kind::InPlaceEditor);
    for (QWidget* widget : QApplication::allWidgets())
      if (widget->objectName() == QLatin1String(kQNInPlaceEditorName) && widget->isVisible()) {
        parent = widget->parentWidget();
        geometry = widget->geometry();
      }
    EXPECT_EQ(editor.Text(), QNString("Object 102.1"));
    EXPECT_TRUE(editor.Key(QNOffscreenKey::Backspace));
    EXPECT_TRUE(editor.Type("9"));
    EXPECT_TRUE(editor.Key(QNOffscreenKey::Enter));
  });
  QTest::mouseDClick(conditions_, Qt::LeftButton, {}, ItemCentre(kConditions, 1));
  EXPECT_TRUE(steps.Seen());
  EXPECT_EQ(parent, conditions_) << "the editor opens in the pane's coordinates";
  EXPECT_EQ(geometry.topLeft(), QPoint(r.left, r.top));
  EXPECT_EQ(container_.PaneById(kConditions)->Layout()->Item(1)->Label(), QNString("Object 102.9"));
  EXPECT_EQ(QNQtPaneWidget::Delivering(), nullptr);
}

// An item that edits on another control's event (a list's choice) gives
// its pane's window handle as the owner: the editor still opens over the
// pane. A widget gone leaves its pane without a handle.
TEST_F(PaneWindow, AnEditOwnedByAPanesHandleOpensOverThePaneOutsideItsEvents) {
  EXPECT_EQ(container_.PaneById(kResults)->WindowHandle(), static_cast<const QWidget*>(results_));
  QNPane& pane = *container_.PaneById(kConditions);
  ASSERT_EQ(pane.WindowHandle(), static_cast<const QWidget*>(conditions_));
  const QNRect& r = pane.Layout()->Item(2)->Rect();
  QWidget* parent = nullptr;
  QRect geometry;
  QNOffscreenOnModal steps([&](QNOffscreenModal& editor) {
    for (QWidget* widget : QApplication::allWidgets())
      if (widget->objectName() == QLatin1String(kQNInPlaceEditorName) && widget->isVisible()) {
        parent = widget->parentWidget();
        geometry = widget->geometry();
      }
    EXPECT_TRUE(editor.Key(QNOffscreenKey::Enter));
  });
  ASSERT_EQ(QNQtPaneWidget::Delivering(), nullptr);
  QNInPlaceEditRequest request;
  request.owner = pane.WindowHandle();
  request.rect = r;
  request.text = QNString("20");
  QNAcceptAllEditLogic logic;
  const QNInPlaceEditResult result = QNUI::EditInPlace(request, logic);
  EXPECT_TRUE(steps.Seen());
  EXPECT_TRUE(result.committed);
  EXPECT_EQ(parent, conditions_);
  EXPECT_EQ(geometry.topLeft(), QPoint(r.left, r.top));

  delete conditions_;
  conditions_ = nullptr;
  EXPECT_EQ(pane.WindowHandle(), nullptr);
}

// A drag from the first pane's item 0 reaching the second pane's item 1:
// enter, move and drop as Qt delivers them, with the keys held.
struct DropCase {
  const char* name;
  Qt::KeyboardModifiers keys;
  int effect;
  Qt::DropAction action;
  bool copied;
  bool exchanged;
};

TEST_F(PaneWindow, DropsBetweenPanesFollowTheModifiers) {
  const std::vector<DropCase> cases = {
      {"no key moves", Qt::NoModifier, kQNDropMove, Qt::MoveAction, false, false},
      {"Ctrl copies", Qt::ControlModifier, kQNDropCopy, Qt::CopyAction, true, false},
      {"Shift exchanges", Qt::ShiftModifier, kQNDropExchange, Qt::LinkAction, false, true},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = container_.drops;
    const QNDragDescriptor source = container_.PaneById(kResults)->DescribeAt(
        {ItemCentre(kResults, 0).x(), ItemCentre(kResults, 0).y()});
    ASSERT_TRUE(container_.BeginDrag(source));
    QMimeData data;
    data.setData(kQNDragMimeType, QNEncodeDragDescriptor(source));
    const QPoint at = ItemCentre(kConditions, 1);
    const Qt::DropActions offered = Qt::MoveAction | Qt::CopyAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, c.keys);
    QApplication::sendEvent(conditions_, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), c.action);
    EXPECT_EQ(conditions_->LastDropEffect(), c.effect);
    QDropEvent drop(at, offered, &data, Qt::LeftButton, c.keys);
    QApplication::sendEvent(conditions_, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), c.action);
    ASSERT_EQ(container_.drops, before + 1);
    EXPECT_EQ(container_.dropSource, source);
    EXPECT_EQ(container_.dropTarget.owner, kConditions);
    EXPECT_EQ(container_.dropTarget.index, 1);
    EXPECT_EQ(container_.dropCopied, c.copied);
    EXPECT_EQ(container_.dropExchanged, c.exchanged);
    EXPECT_EQ(container_.Phase(), QNPaneContainer::DragPhase::Idle);
  }
}

TEST_F(PaneWindow, DropsThatAreNotOursOrNotAcceptedAreRefused) {
  const QPoint at = ItemCentre(kConditions, 1);
  const Qt::DropActions offered = Qt::MoveAction | Qt::CopyAction;
  {
    // Plain text, and bytes of our type that are no descriptor.
    QMimeData text;
    text.setText("Object 101.0");
    QDragEnterEvent enter(at, offered, &text, Qt::LeftButton, {});
    QApplication::sendEvent(conditions_, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QMimeData stray;
    stray.setData(kQNDragMimeType, "not a descriptor");
    QDragEnterEvent strayEnter(at, offered, &stray, Qt::LeftButton, {});
    QApplication::sendEvent(conditions_, &strayEnter);
    EXPECT_FALSE(strayEnter.isAccepted());
    EXPECT_EQ(container_.Phase(), QNPaneContainer::DragPhase::Idle);
  }
  // A place the container refuses (the pane away from its items): no
  // feedback there; a drop there (after a move from an item, which Qt
  // delivers) ends the drag without dropping.
  const QNDragDescriptor running = container_.PaneById(kResults)->Describe(0);
  QMimeData ours;
  ours.setData(kQNDragMimeType, QNEncodeDragDescriptor(running));
  const QPoint empty(conditions_->width() - 3, conditions_->height() - 3);
  QDragEnterEvent refusedEnter(empty, offered, &ours, Qt::LeftButton, {});
  QApplication::sendEvent(conditions_, &refusedEnter);
  EXPECT_FALSE(refusedEnter.isAccepted());
  EXPECT_EQ(conditions_->LastDropEffect(), kQNDropNone);
  QDragEnterEvent enter(at, offered, &ours, Qt::LeftButton, {});
  QApplication::sendEvent(conditions_, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(empty, offered, &ours, Qt::LeftButton, {});
  QApplication::sendEvent(conditions_, &drop);
  EXPECT_FALSE(drop.isAccepted());
  EXPECT_EQ(container_.drops, 0);
  EXPECT_EQ(container_.Phase(), QNPaneContainer::DragPhase::Idle);
}

// A user's drag from a pane: a press on an item and a move past the start
// distance begin the container's drag and hand it to the window system.
// The offscreen platform ends every drag at once, dropped nowhere: the
// container's drag is cancelled, so the next one can begin.
TEST_F(PaneWindow, ADragThatEndsNowhereIsCancelled) {
  QWindow* window = splitter_->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint from = results_->mapTo(splitter_.get(), ItemCentre(kResults, 1));
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  ASSERT_EQ(container_.clicks.size(), 1u) << "the press reached the pane";
  QTest::mouseMove(window, from + QPoint(QApplication::startDragDistance() + 5, 0));
  QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(QApplication::startDragDistance() + 5, 0));
  EXPECT_EQ(container_.drops, 0);
  EXPECT_EQ(container_.Phase(), QNPaneContainer::DragPhase::Idle);
  EXPECT_TRUE(container_.BeginDrag(container_.PaneById(kResults)->Describe(0)));
}

// A drag from outside the panes (the tree beside them) carries its
// descriptor only: the pane begins the container's drag from it.
TEST_F(PaneWindow, ADragFromBesideThePanesBeginsAtThePane) {
  QNDragDescriptor node;
  node.owner = kQNDragOwnerTree;
  node.zone = kQNDragOwnerTree;
  node.object = 77;
  node.index = 4;
  QMimeData data;
  data.setData(kQNDragMimeType, QNEncodeDragDescriptor(node));
  const QPoint at = ItemCentre(kResults, 1);
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(results_, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(container_.DragSource(), node);
  QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(results_, &drop);
  ASSERT_EQ(container_.drops, 1);
  EXPECT_EQ(container_.dropSource, node);
  EXPECT_EQ(container_.dropTarget.owner, kResults);
  EXPECT_TRUE(container_.dropCopied);

  // A drag from beside that ended where no pane saw it (outside the
  // window) does not block the next one.
  QNDragDescriptor lost = node;
  lost.object = 78;
  QMimeData lostData;
  lostData.setData(kQNDragMimeType, QNEncodeDragDescriptor(lost));
  QDragEnterEvent lostEnter(at, Qt::MoveAction, &lostData, Qt::LeftButton, {});
  QApplication::sendEvent(results_, &lostEnter);
  ASSERT_TRUE(lostEnter.isAccepted());
  QDragLeaveEvent leave;
  QApplication::sendEvent(results_, &leave);
  QDragEnterEvent nextEnter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(results_, &nextEnter);
  EXPECT_TRUE(nextEnter.isAccepted());
  EXPECT_EQ(container_.DragSource(), node);
}

}  // namespace
