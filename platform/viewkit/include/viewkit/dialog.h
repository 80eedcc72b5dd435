// Dialog logic without a toolkit: the controls of a dialog by id, their
// state, the events a user raises on them, and the end code.
//
// A dialog is a QNDialogLogic built on a template (TemplateId, a number of
// the template table). The UI service (ui.h) makes the dialog's state: every
// control of the template, with its kind and text, already exists. OnInit
// binds the logic to its controls (Bind: false when one is missing, and then
// the dialog does not open) and fills the initial state; OnEvent reacts to
// each event and may end the dialog with a code. An event the logic does not
// handle gets the usual default (QNDispatchDialogEvent): a press on control
// 1 (OK) ends with 1, a press on control 2 (Cancel, also the close box and
// Escape) ends with 2. The same logic runs under a test's script, headless
// and in a real window.
//
// Every event carries the notification code of viewkit/notify_codes.h and a
// detail (the item of a list or tree, the key of an activation).
//
// A number field (an edit box with spin buttons) is a control with a number
// model: its value always lies in its range, its text always shows the
// value, and a spin click moves the value by its step. Text typed into it is
// read as a whole number and brought into the range; text that is no number
// leaves the value as it was.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "viewkit/control_set.h"

inline constexpr int kQNControlOK = 1;
inline constexpr int kQNControlCancel = 2;
// RunModal's answer when the dialog could not open (OnInit failed).
inline constexpr int kQNDialogNotOpened = -1;

class QNControlMaker;
struct QNDialogStep;

// A rectangle in window units (pixels of the owner): left/top inclusive,
// right/bottom exclusive.
struct QNRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  [[nodiscard]] int Width() const { return right - left; }
  [[nodiscard]] int Height() const { return bottom - top; }
  bool operator==(const QNRect&) const = default;
};

// The kinds of control a template places. Unknown: a control the logic made
// itself on a dialog without a template (tests, old callers).
enum class QNControlKind {
  Unknown,
  Button,
  Radio,
  CheckBox,
  Static,
  Picture,
  Edit,
  ListBox,
  Combo,
  Tree,
  Progress,
  NumberField,
  Tab,
  Custom,  // "custom:<ClassName>": made by the control maker of that class
};

struct QNNumberField {
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t value = 0;
  int32_t step = 1;  // what one spin click adds or takes away
};

struct QNControlState {
  QNControlKind kind = QNControlKind::Unknown;
  QNString className;  // Custom controls: the maker's class name
  QNString text;
  int check = 0;  // 0 clear, 1 checked, 2 indeterminate
  bool enabled = true;
  bool visible = true;
  QNStringList items;  // lists and combo boxes
  int selection = -1;
  std::optional<QNNumberField> number;  // number fields only
};

class QNDialogState {
 public:
  QNDialogState();
  ~QNDialogState();
  QNDialogState(QNDialogState&&) noexcept;
  QNDialogState& operator=(QNDialogState&&) noexcept;
  QNDialogState(const QNDialogState&) = delete;
  QNDialogState& operator=(const QNDialogState&) = delete;

  // The control, created (empty, enabled, visible) on first use.
  QNControlState& Control(int id) { return controls_[id]; }
  // The models of the controls (trees, lists, combo boxes, edits, progress
  // bars, pictures) by id, made on first use: viewkit/control_set.h.
  QNControlSet& Models() { return models_.Attach(*this); }
  [[nodiscard]] const QNControlSet& Models() const { return models_; }
  // Adds a control of the given kind (the UI service does, from the
  // template); an existing control only takes the kind.
  QNControlState& AddControl(int id, QNControlKind kind);
  [[nodiscard]] QNControlKind Kind(int id) const;
  // The ids of the controls, ascending.
  [[nodiscard]] std::vector<int> ControlIds() const;

  // The template the state was made from (0: none). A state from a template
  // holds exactly the template's controls.
  void SetTemplate(int templateId) { templateId_ = templateId; }
  [[nodiscard]] int TemplateId() const { return templateId_; }
  // Binds a logic to its controls: true when every id is a control of the
  // dialog. On a state made without a template the missing controls are
  // created instead (the logic then defines the dialog) and the answer is true.
  [[nodiscard]] bool Bind(std::initializer_list<int> ids);

  // The maker of a custom control, kept as long as the dialog (null: none).
  void AdoptMaker(int id, std::unique_ptr<QNControlMaker> maker);
  [[nodiscard]] QNControlMaker* Maker(int id) const;
  // Null when the dialog has no such control.
  [[nodiscard]] const QNControlState* Find(int id) const;
  [[nodiscard]] bool Has(int id) const { return Find(id) != nullptr; }

  // On a number field the text is read as its new value (see above).
  void SetText(int id, std::string_view text);
  [[nodiscard]] QNString Text(int id) const;
  void SetCheck(int id, int check) { Control(id).check = check; }
  [[nodiscard]] int Check(int id) const;
  void Enable(int id, bool on) { Control(id).enabled = on; }
  [[nodiscard]] bool IsEnabled(int id) const;
  void Show(int id, bool on) { Control(id).visible = on; }
  [[nodiscard]] bool IsVisible(int id) const;
  void SetItems(int id, QNStringList items);
  [[nodiscard]] QNStringList Items(int id) const;
  void SetSelection(int id, int index) { Control(id).selection = index; }
  [[nodiscard]] int Selection(int id) const;

  // Number fields. SetNumberRange makes the control one (value 0, step 1,
  // brought into the range); the ends are swapped when given in reverse.
  // The other setters and Spin do nothing on a control that is not one.
  void SetNumberRange(int id, int32_t minimum, int32_t maximum);
  void SetNumber(int id, int32_t value);
  // A step below 1 is taken as 1.
  void SetNumberStep(int id, int32_t step);
  // Moves the value by clicks steps (negative: down), stopping at the ends.
  void Spin(int id, int32_t clicks);
  // Null when the control is missing or not a number field.
  [[nodiscard]] const QNNumberField* Number(int id) const;
  // The value, or 0 when the control is not a number field.
  [[nodiscard]] int32_t NumberValue(int id) const;

  void End(int code) {
    ended_ = true;
    endCode_ = code;
  }
  [[nodiscard]] bool IsEnded() const { return ended_; }
  [[nodiscard]] int EndCode() const { return endCode_; }

 private:
  std::map<int, QNControlState> controls_;
  QNControlSet models_;  // after controls_: models refer to their states
  std::map<int, std::unique_ptr<QNControlMaker>> makers_;
  int templateId_ = 0;
  bool ended_ = false;
  int endCode_ = 0;
};

// What the user did. `kind` is the broad class of the action; `code` the
// notification code (viewkit/notify_codes.h) and `detail` its detail: the
// item index of a list or tree selection or double click, the key of an
// activation (269 Enter, 525 Ctrl+Enter), the tab index of a tab press, 0
// otherwise. A drop (kQNNotifyTreeDrop) is one event on the target control
// whose `source` is the control the drag came from.
struct QNDialogEvent {
  enum class Kind { Click, Change, Select, DoubleClick, Notify, Activate };
  Kind kind = Kind::Click;
  int control = 0;
  int code = 0;
  int detail = 0;
  int source = 0;  // drops only
};

class QNDialogLogic {
 public:
  virtual ~QNDialogLogic() = default;
  [[nodiscard]] virtual QNString Title() const = 0;
  // The template number the dialog is built on. With 0, or a number no
  // library's templates.tsv defines (traced), the logic's Bind makes the
  // controls: scripts and the headless default run it, but no window has a
  // layout for it.
  [[nodiscard]] virtual int TemplateId() const = 0;
  // The help topic of the dialog (0: none).
  [[nodiscard]] virtual int HelpContext() const { return 0; }
  // Binds the controls and fills the initial state. False when a control it
  // needs is missing: the dialog does not open (RunModal answers -1).
  [[nodiscard]] virtual bool OnInit(QNDialogState& state) = 0;
  // True when the logic handled the event (no default then).
  virtual bool OnEvent(QNDialogState& state, const QNDialogEvent& event) = 0;
  // A scripted step on the window's panes (QNDialogStep::IsPaneStep): only
  // a panel's window has panes. True when the user's action was done; false,
  // with `error` saying why, when the user could not have done it.
  virtual bool RunPaneStep(QNDialogState& state, const QNDialogStep& step, QNString& error);
};

// Hands the event to the logic and, when the logic leaves it, applies the
// default: a press on OK ends with 1, one on Cancel with 2. Scripts and
// window backends both deliver events through here.
void QNDispatchDialogEvent(QNDialogLogic& logic, QNDialogState& state, const QNDialogEvent& event);
