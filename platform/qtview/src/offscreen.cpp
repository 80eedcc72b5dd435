// The offscreen kit: a dialog window built without exec, read through its
// widgets and driven with QTest.
#include "qtview/offscreen.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTreeView>
#include <QtTest/QTest>

#include "backend.h"
#include "dialog_window.h"
#include "offscreen_internal.h"
#include "picture_check.h"
#include "qt_text.h"
#include "qtview/session.h"
#include "tree_model.h"
#include "viewkit/control_makers.h"
#include "viewkit/templates.h"
#include "viewkit/ui.h"

// Gives tests a handle on a dialog window: builds one from a dialog logic or wraps a running one,
// reads its widgets and sends it input. A control is looked up by id on each call, so nothing is
// cached between calls. Reads use Impl's Find and work on hidden or disabled controls, while input
// to a control uses Reach and returns false for one a user could not get at. Input methods end in
// Settle, so queued effects are handled before the test reads again. The session must exist before
// a window is built.
QNQtSession& QNOffscreenSession() {
  // A session the program already runs is used first; one is made here only when there is none.
  if (QNQtSession* current = QNQtSession::Current()) return *current;
  // Kept to the end of the process and never destroyed: an application
  // destroyed by an exit handler would outlive Qt's own global objects made
  // after it. A pointer held in static storage is no leak to LeakSanitizer.
  static QNQtSession* own = nullptr;
  if (own == nullptr) own = new QNQtSession(QNQtPlatform::Offscreen);
  return *own;
}

namespace {

// Handles the events already queued and returns; it does not wait for timers due later.
void Settle() { QCoreApplication::processEvents(); }

// Shows the window and waits until it is exposed and active, so the first
// input goes where a user's would (before that, Qt may take a press for
// activating the window).
void ShowReady(QWidget* window) {
  window->show();
  // This only asks for activation. The two waits below give the window system time to grant it.
  window->activateWindow();
  (void)QTest::qWaitForWindowExposed(window);
  (void)QTest::qWaitForWindowActive(window);
  Settle();
}

}  // namespace

// Enter becomes Key_Return, the main key, not the keypad's Key_Enter. The switch has no default,
// so a compiler can warn when a new enumerator is left out; a value outside the enum gives
// Key_unknown.
Qt::Key QNOffscreenQtKey(QNOffscreenKey key) {
  switch (key) {
    case QNOffscreenKey::Enter: return Qt::Key_Return;
    case QNOffscreenKey::Escape: return Qt::Key_Escape;
    case QNOffscreenKey::Tab: return Qt::Key_Tab;
    case QNOffscreenKey::Space: return Qt::Key_Space;
    case QNOffscreenKey::Up: return Qt::Key_Up;
    case QNOffscreenKey::Down: return Qt::Key_Down;
    case QNOffscreenKey::Left: return Qt::Key_Left;
    case QNOffscreenKey::Right: return Qt::Key_Right;
    case QNOffscreenKey::Home: return Qt::Key_Home;
    case QNOffscreenKey::End: return Qt::Key_End;
    case QNOffscreenKey::Backspace: return Qt::Key_Backspace;
    case QNOffscreenKey::Delete: return Qt::Key_Delete;
  }
  return Qt::Key_unknown;
}

namespace {

// A click through the window system's queue, as the desktop delivers one:
// the press and release go to the top-level window and Qt finds the widget
// under them, with mouse grabs, enter events and focus as for a user.
void ClickAt(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers = {}) {
  // pos is in the widget's own coordinates and is mapped to the window's: (5, 5) in a widget
  // placed at (40, 30) is sent as (45, 35). windowHandle() is null until the native window exists,
  // so the window must have been shown first.
  QWidget* top = widget->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, modifiers, widget->mapTo(top, pos));
}

// Maps the point as ClickAt does. For an item view, pass the viewport and a viewport position,
// since item rectangles are measured there.
void DoubleClickAt(QWidget* widget, QPoint pos) {
  QWidget* top = widget->window();
  QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, pos));
}

// Null for a null view, for a view without a model and for a model of another class, so callers
// need this one check only.
QNQtTreeModel* TreeModelOf(QTreeView* view) {
  return view != nullptr ? dynamic_cast<QNQtTreeModel*>(view->model()) : nullptr;
}

// The index of a tree node with its parents opened, as a user would open
// them to reach it.
QModelIndex ReachNode(QTreeView* view, int node) {
  QNQtTreeModel* model = TreeModelOf(view);
  if (model == nullptr) return {};
  const QModelIndex index = model->IndexOf(node);
  if (!index.isValid()) return {};
  // Collected from the nearest parent outwards, then opened in reverse. For a node under A > B the
  // list is B, A, and A is opened before B.
  std::vector<QModelIndex> parents;
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) parents.push_back(up);
  for (auto it = parents.rbegin(); it != parents.rend(); ++it)
    if (!view->isExpanded(*it)) view->expand(*it);
  // Comes after the expanding: an item under a closed parent has no place in the view to scroll
  // to. Callers take visualRect afterwards, as scrolling moves it.
  view->scrollTo(index);
  Settle();
  return index;
}

// Counts all descendants, whether or not a view shows them, but not the parent itself. Two roots,
// one of them with three leaves, give (1 + 3) + (1 + 0) = 5.
int CountRows(const QAbstractItemModel& model, const QModelIndex& parent) {
  int count = 0;
  for (int row = 0; row < model.rowCount(parent); ++row) count += 1 + CountRows(model, model.index(row, 0, parent));
  return count;
}

}  // namespace

// The empty handle the other constructors and QNOffscreenWrapWindow start from: no window, not
// open, and state pointing at its own ownState.
QNOffscreenDialog::QNOffscreenDialog() : impl_(std::make_unique<Impl>()) {}

QNOffscreenDialog::QNOffscreenDialog(QNDialogLogic& logic) : QNOffscreenDialog() {
  // Must come before the window is built, because Qt cannot create a widget without its
  // application object.
  QNOffscreenSession();
  // On refusal the handle stays without a window: IsOpen is false, lookups find nothing, and State
  // still gives ownState.
  if (!QNUI::PrepareDialog(logic, impl_->ownState)) return;
  impl_->ownWindow = std::make_unique<QNQtDialogWindow>(logic, impl_->ownState);
  impl_->window = impl_->ownWindow.get();
  ShowReady(impl_->window);
  impl_->open = true;
}

QNOffscreenDialog::QNOffscreenDialog(QNDialogLogic& logic, const QNTemplate& layout) : QNOffscreenDialog() {
  QNOffscreenSession();
  // The template's controls are created before OnInit runs, so the logic can already work with
  // them there.
  QNCreateTemplateControls(layout, impl_->ownState);
  for (const QNTemplateControl& line : layout.Controls()) {
    // Only custom controls that still have no maker are built from their class name. If one cannot
    // be made (a result of 0), construction stops before OnInit and the handle stays closed.
    if (line.kind != QNControlKind::Custom || impl_->ownState.Maker(line.id) != nullptr) continue;
    if (QNMakeCustomControl(impl_->ownState, line.id, line.className) == 0) return;
  }
  if (!logic.OnInit(impl_->ownState)) return;
  impl_->ownWindow = std::make_unique<QNQtDialogWindow>(logic, impl_->ownState, kQNNoModeless, nullptr, &layout);
  impl_->window = impl_->ownWindow.get();
  ShowReady(impl_->window);
  impl_->open = true;
}

// Defined where Impl is complete, as unique_ptr needs that to delete it. Members go in reverse
// order, so ownWindow is destroyed before the ownState it was built on; keep their order in Impl.
QNOffscreenDialog::~QNOffscreenDialog() = default;

std::unique_ptr<QNOffscreenDialog> QNOffscreenWrapWindow(QNQtDialogWindow* window) {
  if (window == nullptr) return nullptr;
  std::unique_ptr<QNOffscreenDialog> dialog(new QNOffscreenDialog());
  dialog->impl_->window = window;
  // The handle now reads the window's state in place of its own empty one. ownWindow stays null,
  // so destroying the handle leaves the window alone.
  dialog->impl_->state = &window->State();
  dialog->impl_->open = true;
  Settle();
  return dialog;
}

// A missing backend and a missing window both end as a null window, which the wrapper turns into a
// null handle.
std::unique_ptr<QNOffscreenDialog> QNOffscreenDialog::ForModeless(QNModelessId id) {
  QNQtBackend* backend = QNOffscreenSession().Backend();
  QNQtDialogWindow* window = backend != nullptr ? backend->ModelessWindow(id) : nullptr;
  return QNOffscreenWrapWindow(window);
}

// The open flag is set once and not cleared here, so closing is noticed through the other two
// tests: the QPointer turns null when the window is destroyed, and isVisible is false when it is
// only hidden.
bool QNOffscreenDialog::IsOpen() const { return impl_->open && !impl_->window.isNull() && impl_->window->isVisible(); }
// Does not check the window, and neither do IsEnded and EndCode. On a wrapped window, call them
// only while its state is alive.
QNDialogState& QNOffscreenDialog::State() const { return *impl_->state; }
bool QNOffscreenDialog::IsEnded() const { return impl_->state->IsEnded(); }
int QNOffscreenDialog::EndCode() const { return impl_->state->EndCode(); }

void QNOffscreenDialog::Sync() {
  if (!impl_->window.isNull()) impl_->window->SyncAll();
  Settle();
}

QNString QNOffscreenDialog::Title() const {
  return impl_->window.isNull() ? QNString() : FromQt(impl_->window->windowTitle());
}

bool QNOffscreenDialog::Has(int id) const { return impl_->Find(id) != nullptr; }

// Qt reports the nearest class that has Q_OBJECT, so a subclass without it shows its base's name.
QNString QNOffscreenDialog::WidgetClass(int id) const {
  const QWidget* widget = impl_->Find(id);
  return widget != nullptr ? QNString(widget->metaObject()->className()) : QNString();
}

// qobject_cast passes null through, so a missing control falls to the empty string at the end, as
// does a kind not listed. Button text keeps its & mnemonic marks, and spin box text includes any
// prefix and suffix.
QNString QNOffscreenDialog::Text(int id) const {
  QWidget* widget = impl_->Find(id);
  if (auto* w = qobject_cast<QAbstractButton*>(widget)) return FromQt(w->text());
  if (auto* w = qobject_cast<QLabel*>(widget)) return FromQt(w->text());
  if (auto* w = qobject_cast<QLineEdit*>(widget)) return FromQt(w->text());
  if (auto* w = qobject_cast<QPlainTextEdit*>(widget)) return FromQt(w->toPlainText());
  if (auto* w = qobject_cast<QComboBox*>(widget)) return FromQt(w->currentText());
  if (auto* w = qobject_cast<QSpinBox*>(widget)) return FromQt(w->text());
  if (auto* w = qobject_cast<QTabBar*>(widget)) return FromQt(w->tabText(w->currentIndex()));
  return {};
}

bool QNOffscreenDialog::IsEnabled(int id) const {
  const QWidget* widget = impl_->Find(id);
  return widget != nullptr && widget->isEnabled();
}

// Qt also counts the ancestors: a control inside a hidden page is not visible, even if it was
// never hidden itself.
bool QNOffscreenDialog::IsVisible(int id) const {
  const QWidget* widget = impl_->Find(id);
  return widget != nullptr && widget->isVisible();
}

// 0 is off, 1 on, 2 partly checked (check boxes only). -1 means there is no such control or it is
// neither a check box nor a radio button.
int QNOffscreenDialog::Check(int id) const {
  QWidget* widget = impl_->Find(id);
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    switch (box->checkState()) {
      case Qt::Unchecked: return 0;
      case Qt::Checked: return 1;
      case Qt::PartiallyChecked: return 2;
    }
  }
  if (auto* radio = qobject_cast<QRadioButton*>(widget)) return radio->isChecked() ? 1 : 0;
  return -1;
}

int QNOffscreenDialog::ItemCount(int id) const {
  QWidget* widget = impl_->Find(id);
  if (auto* w = qobject_cast<QListWidget*>(widget)) return w->count();
  if (auto* w = qobject_cast<QComboBox*>(widget)) return w->count();
  if (auto* w = qobject_cast<QTabBar*>(widget)) return w->count();
  // Top-level rows only; TreeNodeCount counts the whole tree.
  if (auto* w = qobject_cast<QTreeView*>(widget)) return w->model()->rowCount();
  return 0;
}

// For a tree, index is a node number of the model, not a row. An index out of range gives an empty
// string.
QNString QNOffscreenDialog::ItemText(int id, int index) const {
  QWidget* widget = impl_->Find(id);
  if (auto* w = qobject_cast<QListWidget*>(widget)) return w->item(index) ? FromQt(w->item(index)->text()) : QNString();
  if (auto* w = qobject_cast<QComboBox*>(widget)) return FromQt(w->itemText(index));
  if (auto* w = qobject_cast<QTabBar*>(widget)) return FromQt(w->tabText(index));
  if (auto* w = qobject_cast<QTreeView*>(widget)) {
    if (QNQtTreeModel* model = TreeModelOf(w)) return FromQt(model->IndexOf(index).data().toString());
  }
  return {};
}

// -1 stands both for no current item in a list, combo box or tab bar and for a control that has
// none of these kinds. For a tree the result is a node number.
int QNOffscreenDialog::CurrentIndex(int id) const {
  QWidget* widget = impl_->Find(id);
  if (auto* w = qobject_cast<QListWidget*>(widget)) return w->currentRow();
  if (auto* w = qobject_cast<QComboBox*>(widget)) return w->currentIndex();
  if (auto* w = qobject_cast<QTabBar*>(widget)) return w->currentIndex();
  if (auto* w = qobject_cast<QTreeView*>(widget)) {
    if (QNQtTreeModel* model = TreeModelOf(w)) return model->NodeOf(w->currentIndex());
  }
  return -1;
}

QNIntArray QNOffscreenDialog::SelectedIndexes(int id) const {
  QNIntArray result;
  QWidget* widget = impl_->Find(id);
  if (auto* w = qobject_cast<QListWidget*>(widget)) {
    for (int row = 0; row < w->count(); ++row)
      if (w->item(row)->isSelected()) result.Append(row);
  } else if (auto* tree = qobject_cast<QTreeView*>(widget)) {
    if (QNQtTreeModel* model = TreeModelOf(tree)) {
      std::vector<int> nodes;
      for (const QModelIndex& index : tree->selectionModel()->selectedIndexes()) nodes.push_back(model->NodeOf(index));
      // Qt gives selected indexes in no promised order, so they are sorted to let tests compare
      // against a fixed list. List rows above are already visited in ascending order.
      std::sort(nodes.begin(), nodes.end());
      for (int node : nodes) result.Append(node);
    }
  }
  return result;
}

// 0 is also the answer for a missing or unsuitable control, here and in Minimum and Maximum; Has
// tells these cases apart.
int QNOffscreenDialog::Value(int id) const {
  QWidget* widget = impl_->Find(id);
  if (auto* w = qobject_cast<QSpinBox*>(widget)) return w->value();
  if (auto* w = qobject_cast<QProgressBar*>(widget)) return w->value();
  return 0;
}

int QNOffscreenDialog::Minimum(int id) const {
  QWidget* widget = impl_->Find(id);
  if (auto* w = qobject_cast<QSpinBox*>(widget)) return w->minimum();
  if (auto* w = qobject_cast<QProgressBar*>(widget)) return w->minimum();
  return 0;
}

int QNOffscreenDialog::Maximum(int id) const {
  QWidget* widget = impl_->Find(id);
  if (auto* w = qobject_cast<QSpinBox*>(widget)) return w->maximum();
  if (auto* w = qobject_cast<QProgressBar*>(widget)) return w->maximum();
  return 0;
}

bool QNOffscreenDialog::IsExpanded(int id, int node) const {
  auto* tree = impl_->Find<QTreeView>(id);
  QNQtTreeModel* model = TreeModelOf(tree);
  // A non-null model implies a non-null tree, so the tree needs no test of its own.
  return model != nullptr && tree->isExpanded(model->IndexOf(node));
}

int QNOffscreenDialog::TreeNodeCount(int id) const {
  auto* tree = impl_->Find<QTreeView>(id);
  return tree != nullptr && tree->model() != nullptr ? CountRows(*tree->model(), QModelIndex()) : 0;
}

bool QNOffscreenDialog::HasImage(int id, int node) const {
  QWidget* widget = impl_->Find(id);
  if (auto* label = qobject_cast<QLabel*>(widget)) return !label->pixmap().isNull();
  if (auto* tree = qobject_cast<QTreeView*>(widget)) {
    QNQtTreeModel* model = TreeModelOf(tree);
    if (model == nullptr) return false;
    // node matters only for trees; a label ignores it. An unknown node gives an invalid index,
    // whose data is an empty variant, and so false.
    const QVariant decoration = model->IndexOf(node).data(Qt::DecorationRole);
    return decoration.canConvert<QIcon>() && !decoration.value<QIcon>().isNull();
  }
  return false;
}

bool QNOffscreenDialog::Click(int id) {
  QWidget* widget = impl_->Reach(id);
  if (widget == nullptr) return false;
  QPoint at = widget->rect().center();
  // A radio button or check box takes clicks on its indicator and label
  // only, and its cell may be wider than both: the indicator is the sure spot.
  const bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
  if (radio || qobject_cast<QCheckBox*>(widget) != nullptr) {
    const int indicator = widget->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth
                                                             : QStyle::PM_IndicatorWidth, nullptr, widget);
    // Just past the middle of the indicator: a width of 16 gives x = 9. The y stays at the
    // control's centre.
    at.setX(indicator / 2 + 1);
  }
  ClickAt(widget, at);
  Settle();
  return true;
}

bool QNOffscreenDialog::Type(int id, std::string_view text, bool replace) {
  QWidget* widget = impl_->Reach(id);
  // The text goes to the combo box's line edit. A combo box that is not editable has none, so the
  // call returns false.
  if (auto* combo = qobject_cast<QComboBox*>(widget)) widget = combo->lineEdit();
  if (widget == nullptr) return false;
  widget->setFocus(Qt::OtherFocusReason);
  // Ctrl+A selects the old text, so the first typed character replaces it. With an empty text
  // nothing is typed and the old text stays, selected.
  if (replace) QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(widget, ToQt(text));
  Settle();
  return true;
}

// True means the key was sent, not that the control acted on it. Taking the focus first also makes
// the previous control lose it, with whatever that sets off.
bool QNOffscreenDialog::Key(int id, QNOffscreenKey key, bool ctrl) {
  QWidget* widget = impl_->Reach(id);
  if (widget == nullptr) return false;
  widget->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(widget, QNOffscreenQtKey(key), ctrl ? Qt::ControlModifier : Qt::NoModifier);
  Settle();
  return true;
}

bool QNOffscreenDialog::Select(int id, int index) {
  QWidget* widget = impl_->Reach(id);
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    QListWidgetItem* item = list->item(index);
    if (item == nullptr) return false;
    // Scrolled into view before the rectangle is read; otherwise the click could land outside the
    // viewport.
    list->scrollToItem(item);
    ClickAt(list->viewport(), list->visualItemRect(item).center());
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    if (index < 0 || index >= combo->count()) return false;
    // Through the popup, as a user picks: its Enter takes the item and
    // the combo reports it activated.
    combo->showPopup();
    Settle();
    QAbstractItemView* popup = combo->view();
    popup->setCurrentIndex(combo->model()->index(index, combo->modelColumn()));
    QTest::keyClick(popup, Qt::Key_Return);
    // Closes a popup the Enter did not close, so it cannot catch the input that follows.
    if (popup->isVisible()) combo->hidePopup();
  } else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
    if (index < 0 || index >= bar->count()) return false;
    ClickAt(bar, bar->tabRect(index).center());
  } else if (auto* tree = qobject_cast<QTreeView*>(widget)) {
    // index is a node number here; closed parents are opened on the way, and they stay open.
    const QModelIndex node = ReachNode(tree, index);
    if (!node.isValid()) return false;
    ClickAt(tree->viewport(), tree->visualRect(node).center());
  } else {
    return false;
  }
  Settle();
  return true;
}

bool QNOffscreenDialog::DoubleClick(int id, int index) {
  QWidget* widget = impl_->Reach(id);
  // Both branches that go on set view and rect together, and other kinds return early, so view is
  // not null at the clicks.
  QAbstractItemView* view = nullptr;
  QRect rect;
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    QListWidgetItem* item = list->item(index);
    if (item == nullptr) return false;
    list->scrollToItem(item);
    view = list;
    rect = list->visualItemRect(item);
  } else if (auto* tree = qobject_cast<QTreeView*>(widget)) {
    const QModelIndex node = ReachNode(tree, index);
    if (!node.isValid()) return false;
    view = tree;
    rect = tree->visualRect(node);
  } else {
    return false;
  }
  // A double click is a click and then the second press, as the desktop
  // delivers it.
  ClickAt(view->viewport(), rect.center());
  DoubleClickAt(view->viewport(), rect.center());
  Settle();
  return true;
}

bool QNOffscreenDialog::ToggleExpander(int id, int node) {
  auto* tree = impl_->Reach<QTreeView>(id);
  if (tree == nullptr) return false;
  QNQtTreeModel* model = TreeModelOf(tree);
  const QModelIndex index = model != nullptr ? model->IndexOf(node) : QModelIndex();
  // A node without children has no expander to click. This is tested before ReachNode, so a
  // refused call leaves the tree as it was.
  if (!index.isValid() || !model->hasChildren(index)) return false;
  const QModelIndex reached = ReachNode(tree, node);
  // Read after the parents are open and the node is in view. With its left edge at 40 and an
  // indentation of 20, the click below goes to x = 30.
  const QRect rect = tree->visualRect(reached);
  // The expander sits in the indentation just left of the node's text.
  const QPoint expander(rect.left() - tree->indentation() / 2, rect.center().y());
  ClickAt(tree->viewport(), expander);
  Settle();
  return true;
}

// The sign picks the key and the size the number of presses: -3 sends Down three times, 0 sends
// nothing and still returns true. Each press moves by the box's single step, so 3 presses with a
// step of 5 add up to 15, within its range.
bool QNOffscreenDialog::Spin(int id, int steps) {
  auto* spin = impl_->Reach<QSpinBox>(id);
  if (spin == nullptr) return false;
  spin->setFocus(Qt::OtherFocusReason);
  for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(spin, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
  Settle();
  return true;
}

// Sends a close event, which the window may refuse, so check IsOpen afterwards. The window may be
// gone once close returns, so nothing after it touches the window.
void QNOffscreenDialog::Close() {
  if (impl_->window.isNull()) return;
  impl_->window->close();
  Settle();
}

void QNOffscreenDialog::Escape() {
  if (impl_->window.isNull()) return;
  // Sent to the window itself, not to the focused control, so that control does not get the key
  // first.
  QTest::keyClick(impl_->window.data(), Qt::Key_Escape);
  Settle();
}

QNOffscreenPicture QNOffscreenDialog::Judge() const {
  QNOffscreenPicture picture;
  if (impl_->window.isNull()) return picture;
  const QImage image = impl_->window->grab().toImage();
  const QNPictureVerdict verdict = QNJudgePicture(image);
  picture.width = verdict.width;
  picture.height = verdict.height;
  picture.windowWidth = impl_->window->width();
  picture.windowHeight = impl_->window->height();
  picture.differingFraction = verdict.differingFraction;
  // Content counts only if the judged picture has exactly the window's size: 400 x 300 for a
  // window of 400 x 320 is reported as no content.
  picture.hasContent =
      verdict.hasContent && picture.width == picture.windowWidth && picture.height == picture.windowHeight;
  return picture;
}

QNOffscreenPicture QNJudgePictureFile(std::string_view path) {
  QNOffscreenPicture picture;
  const QImage image(ToQt(path));
  if (image.isNull()) return picture;
  const QNPictureVerdict verdict = QNJudgePicture(image);
  // A file has no window to compare with, so the window size is set to the picture's and the
  // verdict stands alone. A file that cannot be read returns the default picture above.
  picture.width = picture.windowWidth = verdict.width;
  picture.height = picture.windowHeight = verdict.height;
  picture.differingFraction = verdict.differingFraction;
  picture.hasContent = verdict.hasContent;
  return picture;
}

bool QNOffscreenDialog::SavePng(std::string_view path) const {
  if (impl_->window.isNull()) return false;
  // The format is named, so the path's suffix does not choose it. False covers both a missing
  // window and a failed write.
  return impl_->window->grab().toImage().save(ToQt(path), "PNG");
}
