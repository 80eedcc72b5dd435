// QNUI: the one service through which the system shows anything: message
// boxes, questions, file choosers, modal runs of dialog logic, modeless
// windows (modeless.h), in-place editors (in_place_edit.h), beeps and the
// wait cursor.
//
// Answer codes. A box's buttons are a list of labels; button k (from 0)
// answers 2 << k: the first button (OK, Yes, the affirmative answer) 2, the
// second (No, Cancel) 4, the third 8. 0 means no answer. A box's default
// answer is its defaultAnswer when that names one of its buttons, else the
// first button's. Standard labels are resource texts 1001 "OK", 1002 "Yes",
// 1003 "Cancel" and 1004 "No".
//
// Who answers, in this order:
//  1. Batch mode (QNBatchMode): nothing is shown or recorded; a box answers
//     its default answer, a file chooser answers cancelled, a dialog its
//     caller's default end code without running, an in-place edit
//     cancelled; beeps and pumps do nothing.
//  2. A script set with SetScript (tests, `--script`): the script answers
//     and records.
//  3. A window backend set with SetBackend (ui_backend.h; qtview's on a
//     desktop or offscreen): real windows answer.
//  4. Otherwise the headless default: the box is written to groundlib's
//     trace and answers as in batch mode (a dialog is initialised, then ended
//     with the default end code).
// A dialog's state is made from its template (TemplateId) before any of them
// runs it; when its OnInit fails the dialog does not open and RunModal
// answers -1 (kQNDialogNotOpened) in every mode but batch mode.
//
// Script format (QNUIScript; as JSON in docs/ui-script-format.md): a queue of
// expectations, used in order, one per box shown. Each names the kind of box
// it expects (message, question, open file, save file, dialog, in-place
// edit), optionally a text the box's text (a dialog's title, an editor's
// initial text) must contain, and the answer:
//   - message or question: the answer code (2, 4, 8; must be one of the
//     box's buttons);
//   - open or save file: confirmed (with the chosen path and filter index,
//     1-based) or cancelled;
//   - dialog: a list of steps run in order, each acting on a control by id:
//     SetText (sets the text, then a Change event, code 200), SetCheck (sets
//     the check, then a Click event: 400 on a radio button, 500 otherwise),
//     Select (sets the selection of the control, its tree or list model
//     included, or with `extend` adds to a multiple selection; then a Select
//     event: 1302 on a tree, 602 otherwise, detail the index), Spin (moves a
//     number field by a count of steps, then a Change event, 200), Click
//     (300; on a radio button it turns it on first and gives 400, on a check
//     box it toggles it and gives 500), DoubleClick (1304 on a tree, which
//     also opens or closes the selected node, 603 otherwise; detail the
//     selection), Activate (1310, detail 269 Enter or 525 Ctrl+Enter), Notify
//     (with a code and detail), ToggleMark (toggles a tree node's check
//     mark, then 1312 with the node), Drop (drags a tree's selected nodes
//     onto a node of another tree, then 1314 on the target; a drop onto the
//     tree the drag came from is refused: no event, no error), SelectPath
//     (selects the tree node a path of labels names, then 1302). Pane steps
//     (PaneClick, PaneDoubleClick, PaneMenu, PaneDrop) act on the panes of a
//     panel's window through its logic (QNDialogLogic::RunPaneStep); any
//     other window refuses them as errors. The dialog must end within its
//     steps.
//   - in-place edit: keys typed through the editor's logic (text, Backspace,
//     Delete, caret moves), then Enter, Escape or a press elsewhere. The edit
//     must end within its steps; a refused key or commit beeps.
// Separately, pump steps (AtPump) press the controls of a modeless window
// between pumps: at each QNUI::PumpEvents the first pending entry runs when a
// modeless window whose title contains its text is open and its count of
// pumps to skip has run down.
// Every box shown is recorded (kind, title, text, buttons, answer; for files
// the request and the chosen path; for dialogs the title and end code; for
// in-place edits the text taken and 1 committed or 2 cancelled; modeless
// windows when opened; each beep; each help topic asked for). A box that the queue does not expect
// (queue empty, other kind, text not contained, answer not among its
// buttons, a step on a missing or disabled control, a dialog still open
// after its steps) is recorded as a script error and answers its default;
// tests check Errors(), Remaining() and PendingPumps().
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"
#include "viewkit/in_place_edit.h"
#include "viewkit/modeless.h"

class QNUIBackend;
struct QNPopupMenu;

enum QNAnswer : int {
  kQNAnswerNone = 0,
  kQNAnswerFirst = 2,
  kQNAnswerSecond = 4,
  kQNAnswerThird = 8,
  // The usual names for the standard button lists.
  kQNAnswerOK = 2,
  kQNAnswerYes = 2,
  kQNAnswerNo = 4,
  kQNAnswerCancel = 4,  // second button of OK/Cancel
};

[[nodiscard]] constexpr int QNAnswerOfButton(int index) { return index >= 0 && index < 16 ? 2 << index : 0; }

// The standard button lists, labels from the resource texts.
[[nodiscard]] QNStringList QNButtonsOK();
[[nodiscard]] QNStringList QNButtonsOKCancel();
[[nodiscard]] QNStringList QNButtonsYesNo();
[[nodiscard]] QNStringList QNButtonsYesNoCancel();

enum class QNBoxKind { Message, Question, OpenFile, SaveFile, Dialog, InPlaceEdit, Modeless, Beep, PopupMenu, Help };

struct QNMessageBox {
  QNBoxKind kind = QNBoxKind::Message;  // Message or Question
  QNString title;
  QNString text;
  QNStringList buttons;  // empty: one OK button
  int defaultAnswer = kQNAnswerNone;
};

struct QNFileRequest {
  bool open = true;  // false: a save chooser
  QNString title;
  // "description|pattern|description|pattern||"
  QNString filter;
  int filterIndex = 1;  // 1-based
  QNString initialPath;
  QNString defaultExtension;
  bool mustExist = true;         // open choosers
  bool confirmOverwrite = true;  // save choosers
};

struct QNFileAnswer {
  bool confirmed = false;
  QNString path;
  int filterIndex = 0;
};

// A place in a panel's window that a pane step points at: an item of a
// pane (or the pane's empty area), the tree beside the panes, or one of the
// two sort tools.
struct QNPanePlace {
  enum class Kind { Pane, Tree, SortTool };
  Kind kind = Kind::Pane;
  int pane = 0;       // Pane: the pane's id
  int item = -1;      // Pane: the item's index in its pane, -1 the pane's empty area
  // Pane: the item's sort mark of this kind (0 the order mark, 5 the second
  // sort mark), -1 the item itself; SortTool: the tool's kind (0 or 5)
  int sortMark = -1;
  int part = 0;     // Pane: the part of the item a click lands on (0 the whole item)
  int operand = 0;  // Pane: which operand, for a part that has several

  static QNPanePlace Item(int pane, int item, int part = 0, int operand = 0) {
    QNPanePlace p;
    p.pane = pane;
    p.item = item;
    p.part = part;
    p.operand = operand;
    return p;
  }
  static QNPanePlace SortMark(int pane, int item, int kind) {
    QNPanePlace p = Item(pane, item);
    p.sortMark = kind;
    return p;
  }
  static QNPanePlace Tree() {
    QNPanePlace p;
    p.kind = Kind::Tree;
    return p;
  }
  static QNPanePlace SortTool(int kind) {
    QNPanePlace p;
    p.kind = Kind::SortTool;
    p.sortMark = kind;
    return p;
  }
  bool operator==(const QNPanePlace&) const = default;
};

struct QNDialogStep {
  enum class Action {
    SetText,
    SetCheck,
    Select,
    Spin,
    Click,
    DoubleClick,
    Notify,
    Activate,
    ToggleMark,
    Drop,
    SelectPath,
    // Pane steps: only a panel's window has panes (QNDialogLogic::RunPaneStep).
    PaneClick,
    PaneDoubleClick,
    PaneMenu,
    PaneDrop,
  };
  Action action = Action::Click;
  int control = 0;
  QNString text;  // SetText
  // SetCheck: the check; Select: the index; Spin: the clicks; Notify: the
  // code; Activate: the key detail (269 or 525); ToggleMark: the node; Drop:
  // the target node (-1: none)
  int value = 0;
  int detail = 0;  // Notify
  // Select: add the item to a multiple selection (Ctrl+click) instead of
  // making it the only one
  bool extend = false;
  int source = 0;  // Drop: the tree the drag starts from (its selected nodes)
  // Pane steps: the place clicked, double-clicked, whose menu opens, or
  // that the drag is dropped on
  QNPanePlace place;
  QNPanePlace from;   // PaneDrop: where the drag starts
  bool ctrl = false;  // PaneDrop: held during the drag (copy)
  bool shift = false; // PaneDrop: held during the drag (exchange)

  [[nodiscard]] bool IsPaneStep() const {
    return action == Action::PaneClick || action == Action::PaneDoubleClick || action == Action::PaneMenu ||
           action == Action::PaneDrop;
  }

  static QNDialogStep Make(Action action, int control, std::string_view text = {}, int value = 0) {
    QNDialogStep s;
    s.action = action;
    s.control = control;
    s.text = QNString(text);
    s.value = value;
    return s;
  }
  static QNDialogStep SetText(int control, std::string_view text) { return Make(Action::SetText, control, text); }
  static QNDialogStep SetCheck(int control, int check) { return Make(Action::SetCheck, control, {}, check); }
  static QNDialogStep Select(int control, int index, bool extend = false) {
    QNDialogStep s = Make(Action::Select, control, {}, index);
    s.extend = extend;
    return s;
  }
  static QNDialogStep Spin(int control, int clicks) { return Make(Action::Spin, control, {}, clicks); }
  static QNDialogStep Click(int control) { return Make(Action::Click, control); }
  static QNDialogStep DoubleClick(int control) { return Make(Action::DoubleClick, control); }
  static QNDialogStep Notify(int control, int code, int detail = 0) {
    QNDialogStep s = Make(Action::Notify, control, {}, code);
    s.detail = detail;
    return s;
  }
  // Enter (269) or, with ctrl, Ctrl+Enter (525) on a tree or list.
  static QNDialogStep Activate(int control, bool ctrl = false) {
    return Make(Action::Activate, control, {}, ctrl ? 525 : 269);
  }
  // Toggles the check mark of a node of a tree with check marks.
  static QNDialogStep ToggleMark(int control, int node) { return Make(Action::ToggleMark, control, {}, node); }
  // Drags the selected nodes of tree `source` onto node `node` of tree
  // `target` (-1: its empty area).
  static QNDialogStep Drop(int source, int target, int node = -1) {
    QNDialogStep s = Make(Action::Drop, target, {}, node);
    s.source = source;
    return s;
  }
  // Selects the node of tree `control` reached by the path of labels
  // "Class\Object" (a top-level node's text, then a child's, ...), opening
  // its parents as a user would; then a Select event (1302, the node).
  static QNDialogStep SelectPath(int control, std::string_view path) {
    return Make(Action::SelectPath, control, path);
  }
  // A click on an item's part (part 0: the item; item -1: the empty area).
  static QNDialogStep PaneClick(QNPanePlace place) {
    QNDialogStep s = Make(Action::PaneClick, 0);
    s.place = place;
    return s;
  }
  // A double-click on an item or, with the place's sortMark, on its sort
  // mark of that kind.
  static QNDialogStep PaneDoubleClick(QNPanePlace place) {
    QNDialogStep s = Make(Action::PaneDoubleClick, 0);
    s.place = place;
    return s;
  }
  // A right-click on an item or the pane's empty area; the menu it opens
  // takes the next expectation.
  static QNDialogStep PaneMenu(QNPanePlace place) {
    QNDialogStep s = Make(Action::PaneMenu, 0);
    s.place = place;
    return s;
  }
  // A drag from one place dropped on another, with Ctrl and Shift held as
  // given.
  static QNDialogStep PaneDrop(QNPanePlace from, QNPanePlace to, bool ctrl = false, bool shift = false) {
    QNDialogStep s = Make(Action::PaneDrop, 0);
    s.from = from;
    s.place = to;
    s.ctrl = ctrl;
    s.shift = shift;
    return s;
  }
};

// One step of a scripted in-place edit.
struct QNInPlaceStep {
  enum class Action { Type, Backspace, Delete, Home, End, Left, Right, SelectAll, Enter, Escape, Elsewhere };
  Action action = Action::Type;
  QNString text;  // Type: the UTF-8 text typed, character by character

  static QNInPlaceStep Type(std::string_view text) {
    QNInPlaceStep s;
    s.text = QNString(text);
    return s;
  }
  static QNInPlaceStep Key(Action action) {
    QNInPlaceStep s;
    s.action = action;
    return s;
  }
};

struct QNUIRecord {
  QNBoxKind kind = QNBoxKind::Message;
  QNString title;
  QNString text;
  QNStringList buttons;
  // boxes: the answer; dialogs: the end code; in-place edits: 1 committed,
  // 2 cancelled (text: the text taken)
  int answer = kQNAnswerNone;
  QNFileRequest file;          // file choosers: the request
  QNFileAnswer fileAnswer;     // file choosers: the answer
};

class QNUIScript {
 public:
  struct Expectation {
    QNBoxKind kind = QNBoxKind::Message;
    QNString textContains;
    int answer = kQNAnswerFirst;
    QNFileAnswer file;
    std::vector<QNDialogStep> steps;
    std::vector<QNInPlaceStep> keys;  // in-place edits
  };
  // Steps run on a modeless window at a pump.
  struct PumpAction {
    QNString titleContains;
    int skipPumps = 0;  // pumps to let pass, with the window open, before the steps run
    std::vector<QNDialogStep> steps;
  };

  void Expect(Expectation e) { queue_.push_back(std::move(e)); }
  void AnswerMessage(int answer, std::string_view textContains = {});
  void AnswerQuestion(int answer, std::string_view textContains = {});
  void ChooseFile(bool open, std::string_view path, int filterIndex = 1);
  void CancelFile(bool open);
  void RunDialog(std::vector<QNDialogStep> steps, std::string_view titleContains = {});
  void EditInPlace(std::vector<QNInPlaceStep> keys, std::string_view textContains = {});
  void AtPump(std::string_view titleContains, std::vector<QNDialogStep> steps, int skipPumps = 0);

  [[nodiscard]] const std::vector<QNUIRecord>& Shown() const { return shown_; }
  [[nodiscard]] const std::vector<QNString>& Errors() const { return errors_; }
  // Expectations not used yet.
  [[nodiscard]] int Remaining() const { return static_cast<int>(queue_.size() - next_); }
  // Pump actions not run yet.
  [[nodiscard]] int PendingPumps() const { return static_cast<int>(pumps_.size() - nextPump_); }
  // Beeps recorded while the script was installed.
  [[nodiscard]] int Beeps() const { return beeps_; }
  // The help topics asked for while the script was installed, in order.
  [[nodiscard]] std::vector<int> HelpTopics() const;

  // Used by the service: the next expectation when it fits a box of this
  // kind and text (null, with an error recorded, otherwise), and the records.
  const Expectation* Take(QNBoxKind kind, std::string_view text);
  void AddError(QNString error) { errors_.push_back(std::move(error)); }
  void Record(QNUIRecord record) { shown_.push_back(std::move(record)); }
  void RecordBeep();
  void RecordHelp(int context, QNString text);
  // The first pending pump action, null when none; Pumped consumes it.
  PumpAction* NextPump() { return nextPump_ < pumps_.size() ? &pumps_[nextPump_] : nullptr; }
  void Pumped() { ++nextPump_; }

 private:
  std::vector<Expectation> queue_;
  size_t next_ = 0;
  std::vector<PumpAction> pumps_;
  size_t nextPump_ = 0;
  int beeps_ = 0;
  std::vector<QNUIRecord> shown_;
  std::vector<QNString> errors_;
};

class QNUI {
 public:
  // Shows a box and answers its code.
  static int MessageBox(const QNMessageBox& box);
  // A box with one OK button.
  static int Message(std::string_view text, std::string_view title = {});
  // A question with the given buttons (Yes/No when empty).
  static int Ask(std::string_view text, std::string_view title = {}, QNStringList buttons = {},
                 int defaultAnswer = kQNAnswerNone);
  static QNFileAnswer ChooseFile(const QNFileRequest& request);
  // Runs the dialog modally and answers its end code; -1 when it could not
  // open (its OnInit failed).
  static int RunModal(QNDialogLogic& dialog, int defaultEndCode = 2);
  // Makes the dialog's state from its template and runs its OnInit: false
  // when the dialog cannot open. RunModal, OpenModeless and the window
  // backends' test kits start every dialog this way.
  [[nodiscard]] static bool PrepareDialog(QNDialogLogic& dialog, QNDialogState& state);

  // Runs an in-place editor (in_place_edit.h) until the user commits or
  // cancels.
  static QNInPlaceEditResult EditInPlace(const QNInPlaceEditRequest& request, QNInPlaceEditLogic& logic);

  // Shows a popup menu (viewkit/popup_menu.h) and answers the command
  // chosen, 0 when dismissed; a script answers with QNExpectMenuChoice.
  static int PopupMenu(const QNPopupMenu& menu);

  // Shows the help topic `context` (a dialog's or a pane's HelpContext).
  // Batch mode shows nothing; a script records it (kind Help, the topic as
  // the answer) without taking an expectation; a window backend shows it;
  // the headless default writes it to the trace. Off the UI thread it is
  // only traced.
  static void ShowHelp(int context);
  // The text that names a help topic: "Help topic N".
  [[nodiscard]] static QNString HelpTopicText(int context);

  // A warning beep. Every beep asked for (outside batch mode) is counted;
  // off the UI thread it is only counted and traced.
  static void Beep();
  [[nodiscard]] static int BeepCount();
  // Lets the windows handle pending events (repaint, presses on modeless
  // windows); under a script, runs its due pump steps. Off the UI thread it
  // does nothing.
  static void PumpEvents();

  // Modeless windows (modeless.h; QNModelessWindow wraps these). The logic
  // is not owned and must outlive its window. OpenModeless answers 0 when
  // the logic's OnInit failed.
  static QNModelessId OpenModeless(QNDialogLogic& dialog);
  // Null when the id names no window (never opened or closed).
  [[nodiscard]] static QNDialogState* ModelessState(QNModelessId id);
  [[nodiscard]] static bool IsModelessOpen(QNModelessId id);
  // Shows the changes the caller made to the window's state.
  static void Refresh(QNModelessId id);
  static void Close(QNModelessId id);
  // The windows open now, in opening order.
  [[nodiscard]] static std::vector<QNModelessId> OpenModelessWindows();
  // Delivers an event to a modeless window's logic (backends and scripts);
  // a logic that ends the state closes the window.
  static void DispatchModeless(QNModelessId id, const QNDialogEvent& event);

  // The script that answers (not owned; null: none).
  static void SetScript(QNUIScript* script);
  [[nodiscard]] static QNUIScript* Script();
  // The window backend (ui_backend.h; not owned; null: none). Replacing
  // it takes the modeless windows the old one shows off the screen first;
  // their states stay open.
  static void SetBackend(QNUIBackend* backend);
  [[nodiscard]] static QNUIBackend* Backend();

  // The wait cursor's nesting depth (QNWaitCursor). The backend shows the
  // wait cursor while the depth is above 0.
  [[nodiscard]] static int WaitDepth();
  static void BeginWait();
  static void EndWait();
};

// Shows the wait cursor for a scope.
class QNWaitCursor {
 public:
  QNWaitCursor() { QNUI::BeginWait(); }
  ~QNWaitCursor() { QNUI::EndWait(); }
  QNWaitCursor(const QNWaitCursor&) = delete;
  QNWaitCursor& operator=(const QNWaitCursor&) = delete;
};

// Installs a script for a scope and removes it at the end.
class QNUIScriptScope {
 public:
  explicit QNUIScriptScope(QNUIScript& script) : previous_(QNUI::Script()) { QNUI::SetScript(&script); }
  ~QNUIScriptScope() { QNUI::SetScript(previous_); }
  QNUIScriptScope(const QNUIScriptScope&) = delete;
  QNUIScriptScope& operator=(const QNUIScriptScope&) = delete;

 private:
  QNUIScript* previous_;
};
