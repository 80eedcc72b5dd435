// The control set: one model per control id, made on first use.
#include "viewkit/control_set.h"

#include <type_traits>

#include "viewkit/controls.h"
#include "viewkit/dialog.h"
#include "viewkit/tab_control.h"
#include "viewkit/tree_control.h"

namespace {

// How each model is made: the list, combo and edit models keep their values
// in the control's QNControlState.
template <typename Model>
std::unique_ptr<Model> MakeModel(QNControlState& base) {
  // The choice is made at compile time, so models without such a constructor still compile. A
  // model built on the control state refers to it and must not be used after that state is gone.
  if constexpr (std::is_constructible_v<Model, QNControlState&>) {
    return std::make_unique<Model>(base);
  } else {
    return std::make_unique<Model>();
  }
}

// The kind named here must equal what the model's own Kind() answers, because Obtain and Lookup
// compare the two before they cast. A type not listed falls through to Picture.
template <typename Model>
constexpr QNControlKind KindOf() {
  if constexpr (std::is_same_v<Model, QNTreeControl>) return QNControlKind::Tree;
  else if constexpr (std::is_same_v<Model, QNListControl>) return QNControlKind::ListBox;
  else if constexpr (std::is_same_v<Model, QNComboControl>) return QNControlKind::Combo;
  else if constexpr (std::is_same_v<Model, QNEditControl>) return QNControlKind::Edit;
  else if constexpr (std::is_same_v<Model, QNProgressControl>) return QNControlKind::Progress;
  else if constexpr (std::is_same_v<Model, QNTabControl>) return QNControlKind::Tab;
  else return QNControlKind::Picture;
}

}  // namespace

// Answers the model already held for the id, or makes one. If Tree(5) made a tree, List(5) finds a
// model of another kind and answers null, leaving the tree in place.
template <typename Model>
Model* QNControlSet::Obtain(int id) {
  constexpr QNControlKind kind = KindOf<Model>();
  auto it = models_.find(id);
  if (it != models_.end())
    return it->second->Kind() == kind ? static_cast<Model*>(it->second.get()) : nullptr;
  if (!state_) return nullptr;
  QNControlState& base = state_->Control(id);
  // A custom control's maker may back it with any model.
  if (base.kind == QNControlKind::Unknown) base.kind = kind;
  else if (base.kind != kind && base.kind != QNControlKind::Custom) return nullptr;
  auto model = MakeModel<Model>(base);
  // Taken before the move empties the local pointer. The set owns the model from here on, so
  // callers must not delete it or use it after Remove.
  Model* raw = model.get();
  models_.emplace(id, std::move(model));
  return raw;
}

// Unlike Obtain, this makes no model and leaves the control's kind alone. A missing model and one
// of another kind both answer null.
template <typename Model>
Model* QNControlSet::Lookup(int id) const {
  auto it = models_.find(id);
  if (it == models_.end() || it->second->Kind() != KindOf<Model>()) return nullptr;
  return static_cast<Model*>(it->second.get());
}

QNTreeControl* QNControlSet::Tree(int id) { return Obtain<QNTreeControl>(id); }
QNListControl* QNControlSet::List(int id) { return Obtain<QNListControl>(id); }
QNComboControl* QNControlSet::Combo(int id) { return Obtain<QNComboControl>(id); }
QNEditControl* QNControlSet::Edit(int id) { return Obtain<QNEditControl>(id); }
QNProgressControl* QNControlSet::Progress(int id) { return Obtain<QNProgressControl>(id); }
QNPictureControl* QNControlSet::Picture(int id) { return Obtain<QNPictureControl>(id); }
QNTabControl* QNControlSet::Tab(int id) { return Obtain<QNTabControl>(id); }

QNControlModel* QNControlSet::Find(int id) const {
  auto it = models_.find(id);
  return it == models_.end() ? nullptr : it->second.get();
}

QNTreeControl* QNControlSet::FindTree(int id) const { return Lookup<QNTreeControl>(id); }
QNListControl* QNControlSet::FindList(int id) const { return Lookup<QNListControl>(id); }
QNComboControl* QNControlSet::FindCombo(int id) const { return Lookup<QNComboControl>(id); }
QNEditControl* QNControlSet::FindEdit(int id) const { return Lookup<QNEditControl>(id); }
QNProgressControl* QNControlSet::FindProgress(int id) const { return Lookup<QNProgressControl>(id); }
QNPictureControl* QNControlSet::FindPicture(int id) const { return Lookup<QNPictureControl>(id); }
QNTabControl* QNControlSet::FindTab(int id) const { return Lookup<QNTabControl>(id); }

// Only ids with a model are listed, not controls known to the dialog state alone.
std::vector<int> QNControlSet::Ids() const {
  std::vector<int> ids;
  ids.reserve(models_.size());
  for (const auto& [id, model] : models_) ids.push_back(id);
  return ids;
}

// The control and the kind Obtain gave it stay in the dialog state. After Tree(5) and Remove(5),
// List(5) therefore still answers null unless the control is Custom.
bool QNControlSet::Remove(int id) { return models_.erase(id) > 0; }
