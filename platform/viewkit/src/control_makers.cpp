// Control makers created by class name through groundlib's class registry.
#include "viewkit/control_makers.h"

// Creates control makers by class name and uses them to set up custom controls in a dialog state.
// The class record is checked before anything is constructed, and once the maker has made its
// control the dialog state takes over ownership of the maker.
QN_IMPLEMENT_ABSTRACT_CLASS(QNControlMaker, QNObject::classQNObject)

namespace {
// The layout's size of a custom control whose maker names none.
constexpr int kDefaultControlSize = 20;
}  // namespace

int QNControlMaker::Create(QNDialogState& dialog, const QNRect&, int controlId) {
  dialog.Control(controlId);
  SetControl(controlId);
  return 1;
}

int QNControlMaker::GetDefaultSize() const { return kDefaultControlSize; }

std::unique_ptr<QNControlMaker> QNCreateControlMaker(std::string_view className) {
  const QNClassRecord* record = QNClassRegistry::Find(className);
  if (!record || !record->IsDerivedFrom(&QNControlMaker::classRecord())) return nullptr;
  std::unique_ptr<QNObject> object = QNClassRegistry::Create(className);
  if (!object) return nullptr;
  // The cast relies on the derivation check above, and release passes sole ownership to the new
  // pointer.
  return std::unique_ptr<QNControlMaker>(static_cast<QNControlMaker*>(object.release()));
}

int QNMakeCustomControl(QNDialogState& dialog, int controlId, std::string_view className, const QNRect& rect) {
  std::unique_ptr<QNControlMaker> maker = QNCreateControlMaker(className);
  if (!maker || maker->Create(dialog, rect, controlId) == 0) return 0;
  QNControlState& control = dialog.Control(controlId);
  // A kind the maker set itself is kept.
  if (control.kind == QNControlKind::Unknown) control.kind = QNControlKind::Custom;
  control.className = QNString(className);
  dialog.AdoptMaker(controlId, std::move(maker));
  return 1;
}
