// Dialog logic without a toolkit: the controls of a dialog by id, their
// state, the events a user raises on them, and the end code.
//
// A dialog is a QNDialogLogic: OnInit fills the initial state, OnEvent reacts
// to each event and may end the dialog with a code. An event the logic does
// not handle gets the usual default: a click on control 1 (OK) ends with 1, a
// click on control 2 (Cancel) ends with 2. The UI service (ui.h) runs a
// dialog modally and feeds it the events of its script.
//
// A number field (an edit box with spin buttons) is a control with a number
// model: its value always lies in its range, its text always shows the
// value, and a spin click moves the value by its step. Text typed into it is
// read as a whole number and brought into the range; text that is no number
// leaves the value as it was.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"

inline constexpr int kQNControlOK = 1;
inline constexpr int kQNControlCancel = 2;

struct QNNumberField {
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t value = 0;
  int32_t step = 1;  // what one spin click adds or takes away
};

struct QNControlState {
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
  // The control, created (empty, enabled, visible) on first use.
  QNControlState& Control(int id) { return controls_[id]; }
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
  bool ended_ = false;
  int endCode_ = 0;
};

struct QNDialogEvent {
  enum class Kind { Click, Change, Select, DoubleClick, Notify };
  Kind kind = Kind::Click;
  int control = 0;
  int code = 0;  // the notification code of Notify
};

class QNDialogLogic {
 public:
  virtual ~QNDialogLogic() = default;
  [[nodiscard]] virtual QNString Title() const = 0;
  virtual void OnInit(QNDialogState& state) = 0;
  // True when the logic handled the event (no default then).
  virtual bool OnEvent(QNDialogState& state, const QNDialogEvent& event) = 0;
};
