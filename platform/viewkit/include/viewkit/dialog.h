// Dialog logic without a toolkit: the controls of a dialog by id, their
// state, the events a user raises on them, and the end code.
//
// A dialog is a QNDialogLogic: OnInit fills the initial state, OnEvent reacts
// to each event and may end the dialog with a code. An event the logic does
// not handle gets the usual default: a click on control 1 (OK) ends with 1, a
// click on control 2 (Cancel) ends with 2. The UI service (ui.h) runs a
// dialog modally and feeds it the events of its script.
#pragma once

#include <map>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"

inline constexpr int kQNControlOK = 1;
inline constexpr int kQNControlCancel = 2;

struct QNControlState {
  QNString text;
  int check = 0;  // 0 clear, 1 checked, 2 indeterminate
  bool enabled = true;
  bool visible = true;
  QNStringList items;  // lists and combo boxes
  int selection = -1;
};

class QNDialogState {
 public:
  // The control, created (empty, enabled, visible) on first use.
  QNControlState& Control(int id) { return controls_[id]; }
  // Null when the dialog has no such control.
  [[nodiscard]] const QNControlState* Find(int id) const;
  [[nodiscard]] bool Has(int id) const { return Find(id) != nullptr; }

  void SetText(int id, std::string_view text) { Control(id).text = QNString(text); }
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
