// A popup menu: entries, separators, checks and disabled entries on a QMenu.
#include "popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "qt_text.h"

int QNQtPopupMenu(const QNPopupMenu& menu, QWidget* owner) {
  QMenu qt(owner);
  qt.setObjectName(kQNPopupMenuName);
  qt.setTitle(ToQt(menu.title.view()));
  for (const QNPopupMenuItem& item : menu.items) {
    if (item.IsSeparator()) {
      qt.addSeparator();
      continue;
    }
    QAction* action = qt.addAction(ToQt(item.text.view()));
    action->setData(item.command);
    action->setEnabled(item.enabled);
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
  }
  const QPoint at(menu.x, menu.y);
  const QAction* chosen = qt.exec(owner ? owner->mapToGlobal(at) : at);
  if (!chosen || !chosen->isEnabled()) return 0;
  const int command = chosen->data().toInt();
  // Only a command of the menu's own enabled entries is an answer.
  return menu.CanChoose(command) ? command : 0;
}
