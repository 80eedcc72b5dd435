// QNUI: the one service through which the system shows anything: message
// boxes, questions, file choosers and modal runs of dialog logic.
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
//     caller's default end code without running.
//  2. A script set with SetScript (tests): the script answers and records.
//  3. Otherwise the headless default: the box is written to groundlib's
//     trace and answers as in batch mode (a dialog is initialised, then ended
//     with the default end code).
//
// Script format (QNUIScript): a queue of expectations, used in order, one
// per box shown. Each names the kind of box it expects (message, question,
// open file, save file, dialog), optionally a text the box's text must
// contain, and the answer:
//   - message or question: the answer code (2, 4, 8; must be one of the
//     box's buttons);
//   - open or save file: confirmed (with the chosen path and filter index,
//     1-based) or cancelled;
//   - dialog: a list of steps run in order, each acting on a control by id:
//     SetText (sets the text, then a Change event), SetCheck (sets the check,
//     then a Click event), Select (sets the selection, then a Select event),
//     Spin (moves a number field by a count of steps, then a Change event),
//     Click, DoubleClick, Notify (with a code). The dialog must end within
//     its steps.
// Every box shown is recorded (kind, title, text, buttons, answer; for
// files the request and the chosen path; for dialogs the title and end
// code). A box that the queue does not expect (queue empty, other kind, text
// not contained, answer not among its buttons, a step on a missing or
// disabled control, a dialog still open after its steps) is recorded as a
// script error and answers its default; tests check Errors() and
// Remaining().
#pragma once

#include <memory>
#include <vector>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"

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

enum class QNBoxKind { Message, Question, OpenFile, SaveFile, Dialog };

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

struct QNDialogStep {
  enum class Action { SetText, SetCheck, Select, Spin, Click, DoubleClick, Notify };
  Action action = Action::Click;
  int control = 0;
  QNString text;  // SetText
  int value = 0;  // SetCheck: the check; Select: the index; Spin: the clicks; Notify: the code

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
  static QNDialogStep Select(int control, int index) { return Make(Action::Select, control, {}, index); }
  static QNDialogStep Spin(int control, int clicks) { return Make(Action::Spin, control, {}, clicks); }
  static QNDialogStep Click(int control) { return Make(Action::Click, control); }
  static QNDialogStep DoubleClick(int control) { return Make(Action::DoubleClick, control); }
  static QNDialogStep Notify(int control, int code) { return Make(Action::Notify, control, {}, code); }
};

struct QNUIRecord {
  QNBoxKind kind = QNBoxKind::Message;
  QNString title;
  QNString text;
  QNStringList buttons;
  int answer = kQNAnswerNone;  // boxes: the answer; dialogs: the end code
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
  };

  void Expect(Expectation e) { queue_.push_back(std::move(e)); }
  void AnswerMessage(int answer, std::string_view textContains = {});
  void AnswerQuestion(int answer, std::string_view textContains = {});
  void ChooseFile(bool open, std::string_view path, int filterIndex = 1);
  void CancelFile(bool open);
  void RunDialog(std::vector<QNDialogStep> steps);

  [[nodiscard]] const std::vector<QNUIRecord>& Shown() const { return shown_; }
  [[nodiscard]] const std::vector<QNString>& Errors() const { return errors_; }
  // Expectations not used yet.
  [[nodiscard]] int Remaining() const { return static_cast<int>(queue_.size() - next_); }

  // Used by the service: the next expectation when it fits a box of this
  // kind and text (null, with an error recorded, otherwise), and the records.
  const Expectation* Take(QNBoxKind kind, std::string_view text);
  void AddError(QNString error) { errors_.push_back(std::move(error)); }
  void Record(QNUIRecord record) { shown_.push_back(std::move(record)); }

 private:
  std::vector<Expectation> queue_;
  size_t next_ = 0;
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
  // Runs the dialog modally and answers its end code.
  static int RunModal(QNDialogLogic& dialog, int defaultEndCode = 2);

  // The script that answers (not owned; null: none).
  static void SetScript(QNUIScript* script);
  [[nodiscard]] static QNUIScript* Script();

  // The wait cursor's nesting depth (QNWaitCursor).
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
