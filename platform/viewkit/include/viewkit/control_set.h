// QNControlSet: the models of a window's controls by id, created by id on
// first use and owned by the set. A dialog's set lives in its QNDialogState
// (QNDialogState::Models) beside the plain control states. Making a model
// also makes its control's QNControlState (so QNDialogState::Has sees it),
// and the list, combo and edit models keep their items, selection and text
// in that state, so scripts, logic and views all see one value.
#pragma once

#include <map>
#include <memory>
#include <vector>

// Defined in viewkit/dialog.h, which includes this header.
enum class QNControlKind;
class QNDialogState;
class QNTreeControl;
class QNListControl;
class QNComboControl;
class QNEditControl;
class QNProgressControl;
class QNPictureControl;
class QNTabControl;

// The base of the control models (viewkit/controls.h, tree_control.h).
class QNControlModel {
 public:
  virtual ~QNControlModel() = default;
  [[nodiscard]] virtual QNControlKind Kind() const = 0;
};

class QNControlSet {
 public:
  QNControlSet() = default;
  ~QNControlSet() = default;
  QNControlSet(QNControlSet&&) noexcept = default;
  QNControlSet& operator=(QNControlSet&&) noexcept = default;
  QNControlSet(const QNControlSet&) = delete;
  QNControlSet& operator=(const QNControlSet&) = delete;

  // The state new models keep their values in (QNDialogState::Models
  // attaches its own state on every call, so a moved state stays right).
  QNControlSet& Attach(QNDialogState& state) {
    state_ = &state;
    return *this;
  }

  // The model of the control, created on first use (with the control's
  // QNControlState when it has none yet); null when the id already holds a
  // model of another kind (the caller's "control cannot be created") or no
  // state is attached.
  QNTreeControl* Tree(int id);
  QNListControl* List(int id);
  QNComboControl* Combo(int id);
  QNEditControl* Edit(int id);
  QNProgressControl* Progress(int id);
  QNPictureControl* Picture(int id);
  QNTabControl* Tab(int id);  // viewkit/tab_control.h

  // Lookups that create nothing: null when missing or of another kind.
  [[nodiscard]] QNControlModel* Find(int id) const;
  [[nodiscard]] QNTreeControl* FindTree(int id) const;
  [[nodiscard]] QNListControl* FindList(int id) const;
  [[nodiscard]] QNComboControl* FindCombo(int id) const;
  [[nodiscard]] QNEditControl* FindEdit(int id) const;
  [[nodiscard]] QNProgressControl* FindProgress(int id) const;
  [[nodiscard]] QNPictureControl* FindPicture(int id) const;
  [[nodiscard]] QNTabControl* FindTab(int id) const;

  // The ids holding a model, ascending.
  [[nodiscard]] std::vector<int> Ids() const;
  // Drops the model (its QNControlState stays); false when there is none.
  bool Remove(int id);

 private:
  template <typename Model>
  Model* Obtain(int id);
  template <typename Model>
  Model* Lookup(int id) const;

  QNDialogState* state_ = nullptr;
  std::map<int, std::unique_ptr<QNControlModel>> models_;
};
