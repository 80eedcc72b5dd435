// The offscreen test kit: real Qt windows of dialog logic, built and driven
// without a screen and without running their event loop, so a test of any
// library can check what its dialog looks like and how it answers a user.
// The header has no Qt types; link qtview (tests run with
// QT_QPA_PLATFORM=offscreen, though the kit asks for the offscreen platform
// itself when it makes the application).
//
// Controls are found by the object name qn_<id> of their widgets and driven
// with QTest: a click, typed keys or a chosen item reach the dialog's logic
// as the events a user's would, with their notification codes, and the
// logic's answer shows in the widgets at once. Reading a control answers
// what the widget shows, not what the state holds, so a test sees both
// sides of the sync.
//
// A call naming a control the window lacks, or one that cannot take the
// action (a click on a hidden control, an item beyond the list), answers
// false and does nothing.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"
#include "viewkit/modeless.h"
#include "viewkit/ui.h"

class QNQtDialogWindow;
class QNQtSession;
struct QNTemplate;

// The process's offscreen session, made on first use and kept to the end
// of the process; the session already running when there is one.
QNQtSession& QNOffscreenSession();

enum class QNOffscreenKey { Enter, Escape, Tab, Space, Up, Down, Left, Right, Home, End, Backspace, Delete };

// A verdict on a picture of the window (see Judge).
struct QNOffscreenPicture {
  int width = 0;  // of the picture
  int height = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  double differingFraction = 0;  // of pixels unlike the dominant colour
  // Not blank: the window's size, and more than 1% of the pixels differ
  // from the dominant colour.
  bool hasContent = false;
};

class QNOffscreenDialog {
 public:
  // Prepares the logic's state from its template (QNUI::PrepareDialog) and
  // builds its window, shown offscreen but not run. IsOpen is false when the
  // logic's OnInit failed (the dialog would not open).
  explicit QNOffscreenDialog(QNDialogLogic& logic);
  // The same on a template of the test's own instead of the table's one
  // (the state is made from it as QNUI::PrepareDialog makes it).
  QNOffscreenDialog(QNDialogLogic& logic, const QNTemplate& layout);
  // The window of an open modeless window (QNUI::OpenModeless under the
  // offscreen session), not owned: it goes when the UI service closes it.
  // Null when the id names no window of the session's backend.
  [[nodiscard]] static std::unique_ptr<QNOffscreenDialog> ForModeless(QNModelessId id);
  ~QNOffscreenDialog();
  QNOffscreenDialog(const QNOffscreenDialog&) = delete;
  QNOffscreenDialog& operator=(const QNOffscreenDialog&) = delete;

  // Built, and for a modeless window still open.
  [[nodiscard]] bool IsOpen() const;
  [[nodiscard]] QNDialogState& State() const;
  // The logic ended the dialog (a press on OK, Cancel, the close box...).
  [[nodiscard]] bool IsEnded() const;
  [[nodiscard]] int EndCode() const;
  // Shows the state again, as after an event: for changes a test makes to
  // the state itself.
  void Sync();

  // What the window shows.
  [[nodiscard]] QNString Title() const;
  [[nodiscard]] bool Has(int id) const;
  // The widget's class ("QPushButton", "QTreeView"...), empty when missing.
  [[nodiscard]] QNString WidgetClass(int id) const;
  // The text shown: a button's or static's label, an edit's text, a combo's
  // current text, a number field's text, a tab bar's current tab.
  [[nodiscard]] QNString Text(int id) const;
  [[nodiscard]] bool IsEnabled(int id) const;
  // Shown in the window (the window itself is shown offscreen).
  [[nodiscard]] bool IsVisible(int id) const;
  // A check box's or radio button's check (0, 1, 2), -1 for other kinds.
  [[nodiscard]] int Check(int id) const;
  // Items of a list, combo or tab bar; a tree's top-level nodes.
  [[nodiscard]] int ItemCount(int id) const;
  [[nodiscard]] QNString ItemText(int id, int index) const;
  // The current item of a list, combo or tab bar, the current node of a
  // tree; -1 for none.
  [[nodiscard]] int CurrentIndex(int id) const;
  // Items or nodes selected in the widget (lists and trees).
  [[nodiscard]] QNIntArray SelectedIndexes(int id) const;
  // A number field's or progress bar's value; 0 for other kinds.
  [[nodiscard]] int Value(int id) const;
  // A progress bar's or number field's range.
  [[nodiscard]] int Minimum(int id) const;
  [[nodiscard]] int Maximum(int id) const;
  // A tree node shown open in the view.
  [[nodiscard]] bool IsExpanded(int id, int node) const;
  // Every node a tree's view can reach through its item model, open or not
  // (it matches the control's count when the model shows every node).
  [[nodiscard]] int TreeNodeCount(int id) const;
  // Whether a tree node's icon or a picture control shows an image.
  [[nodiscard]] bool HasImage(int id, int node = -1) const;

  // What a user does.
  // A mouse click in the middle of the control.
  bool Click(int id);
  // Gives the control the keyboard focus and types the UTF-8 text, after
  // selecting what is there when replace is true.
  bool Type(int id, std::string_view text, bool replace = true);
  // A key on the control (with Ctrl when ctrl).
  bool Key(int id, QNOffscreenKey key, bool ctrl = false);
  // Clicks an item: a list row, a combo entry (through its popup), a tab, a
  // tree node (in pre-order numbering; its parents are opened first).
  bool Select(int id, int index);
  // Double-clicks a list row or a tree node.
  bool DoubleClick(int id, int index);
  // Clicks a tree node's expander.
  bool ToggleExpander(int id, int node);
  // A number field's spin arrows: steps up (positive) or down.
  bool Spin(int id, int steps);
  // The window's close box; Escape on the window.
  void Close();
  void Escape();

  // A picture of the window as it is now.
  [[nodiscard]] QNOffscreenPicture Judge() const;
  // Writes the picture as PNG; false when it cannot be written.
  bool SavePng(std::string_view path) const;

  // Panel windows (a panel's modal run, panelbase/panel.h): panes by id,
  // places as scripted pane steps name them (QNPanePlace, viewkit/ui.h).
  // On a window that is no panel's, a pane it does not show, or an item or
  // part the pane lacks, these answer false or 0 and do nothing.
  [[nodiscard]] bool IsPaneShown(int paneId) const;
  [[nodiscard]] int PaneItemCount(int paneId) const;
  // A mouse click on an item's part (part 0: the item; the item says where
  // its other parts are; item -1: the pane's empty area), as a user's.
  bool ClickPaneItem(int paneId, int item, int part = 0, int operand = 0);
  // A drag from `from` (the tree beside the panes with its selected node, a
  // pane's item or sort mark, a sort tool of the tool bar, which the window
  // must show) dropped on an item of the pane
  // (-1: its empty area) with Ctrl and Shift held as given: the enter, move
  // and drop events the window system brings a pane, carrying the drag's
  // descriptor. True when the pane took the drop.
  bool DropOnPane(const QNPanePlace& from, int paneId, int item, bool ctrl = false, bool shift = false);

 private:
  // A handle on a window of the backend's, not owned (offscreen_internal.h).
  friend std::unique_ptr<QNOffscreenDialog> QNOffscreenWrapWindow(QNQtDialogWindow* window);
  QNOffscreenDialog();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A window that runs its own event loop while the code under test waits: a
// message box, a file chooser, a dialog run by QNUI::RunModal or the
// in-place editor, a popup menu. A test hands QNOffscreenOnModal the steps to take once
// that loop runs; they get this handle.
class QNOffscreenModal {
 public:
  enum class Kind { MessageBox, FileChooser, Dialog, InPlaceEditor, Wizard, PopupMenu };

  [[nodiscard]] Kind WindowKind() const { return kind_; }
  [[nodiscard]] QNString Title() const;
  // A message box's text; the editor's text.
  [[nodiscard]] QNString Text() const;
  // A message box's button labels, in order.
  [[nodiscard]] QNStringList Buttons() const;
  // Presses a message box's button (0 the first label).
  bool PressButton(int index);
  // Types at the caret of the editor, or of the focused widget.
  bool Type(std::string_view text);
  bool Key(QNOffscreenKey key, bool ctrl = false);
  // A press on the editor's owner window away from the editor.
  bool ClickElsewhere();
  // A popup menu's entries (separators left out), in order, and the choice
  // of the entry with that text; false when there is no such entry or it is
  // disabled.
  [[nodiscard]] QNStringList MenuEntries() const;
  bool ChooseMenuEntry(std::string_view text);
  // A file chooser: types the name and confirms it; or cancels.
  bool ChooseFile(std::string_view path);
  void Cancel();
  // A dialog of the UI service: its controls by id (null for other kinds).
  [[nodiscard]] QNOffscreenDialog* Dialog() const { return dialog_.get(); }
  // A picture of the window as it is now, of any kind (see
  // QNOffscreenDialog::Judge), and its PNG file; false when it cannot be
  // written.
  [[nodiscard]] QNOffscreenPicture Judge() const;
  bool SavePng(std::string_view path) const;

 private:
  friend class QNOffscreenOnModal;
  QNOffscreenModal(Kind kind, void* window);

  Kind kind_;
  void* window_;  // the QWidget of the box, chooser, dialog or editor
  std::unique_ptr<QNOffscreenDialog> dialog_;
};

// A verdict on a picture file (a PNG a window was drawn into): its size and
// the share of pixels unlike the dominant colour; no content when the file
// cannot be read. The window size fields are the picture's.
[[nodiscard]] QNOffscreenPicture QNJudgePictureFile(std::string_view path);

// Runs the steps once the next modal window or in-place editor is open and
// its loop runs, on the UI thread, inside that loop. Gives up after a bound,
// so a window that never opens fails the test (Seen stays false) and one the
// steps leave open is closed as cancelled.
class QNOffscreenOnModal {
 public:
  explicit QNOffscreenOnModal(std::function<void(QNOffscreenModal&)> steps);
  ~QNOffscreenOnModal();
  QNOffscreenOnModal(const QNOffscreenOnModal&) = delete;
  QNOffscreenOnModal& operator=(const QNOffscreenOnModal&) = delete;

  [[nodiscard]] bool Seen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
