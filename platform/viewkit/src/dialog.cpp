// The state of a dialog's controls.
#include "viewkit/dialog.h"

const QNControlState* QNDialogState::Find(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

QNString QNDialogState::Text(int id) const {
  const QNControlState* c = Find(id);
  return c ? c->text : QNString();
}

int QNDialogState::Check(int id) const {
  const QNControlState* c = Find(id);
  return c ? c->check : 0;
}

bool QNDialogState::IsEnabled(int id) const {
  const QNControlState* c = Find(id);
  return c && c->enabled;
}

bool QNDialogState::IsVisible(int id) const {
  const QNControlState* c = Find(id);
  return c && c->visible;
}

void QNDialogState::SetItems(int id, QNStringList items) {
  QNControlState& c = Control(id);
  c.items = std::move(items);
  if (c.selection >= c.items.Count()) c.selection = -1;
}

QNStringList QNDialogState::Items(int id) const {
  const QNControlState* c = Find(id);
  return c ? c->items : QNStringList();
}

int QNDialogState::Selection(int id) const {
  const QNControlState* c = Find(id);
  return c ? c->selection : -1;
}
