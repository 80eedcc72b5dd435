// Popup menus through the UI service: batch mode, the script, the window
// backend and the headless default, in that order.
#include "groundlib/trace.h"
#include "ui_internal.h"
#include "utilkit/batchmode.h"
#include "utilkit/uithread.h"
#include "viewkit/popup_menu.h"

// Looks up menu commands and runs a popup menu, returning the chosen command or 0 for none. Both
// scripted and backend choices must pass CanChoose, which relies on Find, and Description gives
// the text that scripts match against.
QNPopupMenuItem* QNPopupMenu::Find(int command) {
  // 0 stands for a dismissed menu, so it finds no item even if one carries that number.
  if (command == 0) return nullptr;
  for (QNPopupMenuItem& item : items)
    if (item.command == command) return &item;
  return nullptr;
}

const QNPopupMenuItem* QNPopupMenu::Find(int command) const { return const_cast<QNPopupMenu*>(this)->Find(command); }

bool QNPopupMenu::CanChoose(int command) const {
  const QNPopupMenuItem* item = Find(command);
  return item && item->enabled;
}

// Joins the title and item texts by line breaks, leaving out separators: title "Edit" with Cut, a
// separator and Paste gives three lines.
QNString QNPopupMenu::Description() const {
  QNString text = title;
  for (const QNPopupMenuItem& item : items) {
    if (item.IsSeparator()) continue;
    if (!text.IsEmpty()) text += "\n";
    text += item.text;
  }
  return text;
}

QNUIScript::Expectation QNExpectMenuChoice(int command, std::string_view textContains) {
  QNUIScript::Expectation e;
  e.kind = QNBoxKind::PopupMenu;
  e.textContains = QNString(textContains);
  e.answer = command;
  return e;
}

int QNUI::PopupMenu(const QNPopupMenu& menu) {
  if (QNBatchMode::IsOn() || !QNIsUIThread()) return 0;
  const QNString description = menu.Description();
  QNUIScript* script = qn_viewkit_ui::CurrentScript();
  if (!script) {
    if (QNUIBackend* backend = qn_viewkit_ui::CurrentBackend()) {
      const int command = backend->PopupMenu(menu);
      // A disabled or unknown command counts as a dismissal.
      return menu.CanChoose(command) ? command : 0;
    }
    QNTrace::Printf("UI popup menu (dismissed): %b", description);
    return 0;
  }
  int command = 0;
  if (const QNUIScript::Expectation* e = script->Take(QNBoxKind::PopupMenu, description.view())) {
    // 0 is let through first as a scripted dismissal, since CanChoose refuses it.
    if (e->answer == 0 || menu.CanChoose(e->answer)) {
      command = e->answer;
    } else {
      script->AddError(QNString::Format("popup menu has no enabled command %d: %b", e->answer, description));
    }
  }
  QNUIRecord record;
  record.kind = QNBoxKind::PopupMenu;
  record.title = menu.title;
  record.text = description;
  for (const QNPopupMenuItem& item : menu.items)
    if (!item.IsSeparator()) record.buttons.Append(item.text);
  record.answer = command;
  script->Record(std::move(record));
  return command;
}
