// The universe object picker of `qnhost pick`.
#include "pick_dialog.h"

#include "objpick/cls_obj_tree_list.h"
#include "qpan/panel_list_objects.h"
#include "universe/universe.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"

QNPickDialog::QNPickDialog(QNUniverse& universe, bool conditions) : universe_(universe), conditions_(conditions) {}

QNPickDialog::~QNPickDialog() = default;

QNString QNPickDialog::Title() const {
  QNUniverseOptions* options = universe_.GetOptions();
  const QNString name = options != nullptr ? options->GetUniverseName() : QNString();
  return QNString(conditions_ ? "Predefined conditions of " : "Objects of ") + name;
}

bool QNPickDialog::OnInit(QNDialogState& state) {
  if (!state.Bind({kQNControlOK, kQNControlCancel, kQNPickTreeId})) return false;
  picked_.clear();
  // A list for this state: a dialog run again gets a new state.
  list_ = std::make_unique<QNCOTreeList>(&state, &universe_);
  if (!list_->CreateControl(kQNPickTreeId, 1, 0)) return false;
  list_->DisplayMode() = conditions_ ? 1 : 0;
  list_->Refill(-1);
  return true;
}

bool QNPickDialog::OnEvent(QNDialogState& state, const QNDialogEvent& event) {
  QNTreeControl* tree = list_ ? list_->Tree() : nullptr;
  if (event.control == kQNPickTreeId && tree != nullptr) {
    if (event.code == kQNNotifyTreeSelect) {
      // A window has changed the tree's selection before it tells; a script
      // only names the node. A selection names the node a click selects
      // alone (-1: none), a notification the node a Ctrl+click adds.
      if (event.detail < 0)
        tree->ClearSelection();
      else if (!tree->IsSelected(event.detail))
        tree->Select(event.detail, true, event.kind == QNDialogEvent::Kind::Notify);
      return true;
    }
    if (event.code == kQNNotifyTreeActivate) {
      TakeSelection();
      state.End(kQNControlOK);
      return true;
    }
    return false;
  }
  if (event.control == kQNControlOK && event.code == kQNNotifyPress) {
    TakeSelection();
    state.End(kQNControlOK);
    return true;
  }
  return false;
}

void QNPickDialog::TakeSelection() {
  picked_.clear();
  if (!list_ || !list_->GatherSelection()) return;
  QNUniverseDictionary* dictionary = universe_.GetDictionary();
  for (int32_t node : list_->Selection()) {
    // A derived-object node stands for the derived object, not its date object.
    const int32_t id = list_->GetNodeObjectId(node);
    const QNUniverseItem* item = dictionary != nullptr ? dictionary->GetItem(id) : nullptr;
    if (item == nullptr) item = list_->NodeItem(node);
    if (item == nullptr) continue;
    picked_.push_back({item->GetName(2), item->GetId(), item->GetType()});
  }
}
