// Popup (context) menus shown through the UI service: QNUI::PopupMenu
// (viewkit/ui.h) shows the menu at a point of the window and answers the
// command of the entry the user chose, 0 when the menu was dismissed.
// Who answers follows the service's order: batch mode and the headless
// default dismiss the menu (0); a script's next expectation of kind
// PopupMenu names the command (0: dismissed), which must be an enabled
// entry of the menu, else a script error and 0; a window backend shows a
// real menu.
#pragma once

#include <string_view>
#include <vector>

#include "groundlib/qnstring.h"
#include "viewkit/ui.h"

struct QNPopupMenuItem {
  int command = 0;  // 0 for a separator
  QNString text;
  bool enabled = true;
  bool checked = false;

  [[nodiscard]] bool IsSeparator() const { return command == 0; }
};

struct QNPopupMenu {
  // What the menu is for (a script's `contains` is matched against the
  // title and the entries' texts); not shown.
  QNString title;
  // Where the menu opens, in the coordinates of the window that asks.
  int x = 0;
  int y = 0;
  std::vector<QNPopupMenuItem> items;

  QNPopupMenu& Add(int command, std::string_view text, bool enabled = true, bool checked = false) {
    items.push_back({command, QNString(text), enabled, checked});
    return *this;
  }
  QNPopupMenu& AddSeparator() {
    items.push_back({});
    return *this;
  }
  // The entry of the command, null when there is none.
  [[nodiscard]] QNPopupMenuItem* Find(int command);
  [[nodiscard]] const QNPopupMenuItem* Find(int command) const;
  // True when the command names an enabled entry.
  [[nodiscard]] bool CanChoose(int command) const;
  // The title and the entries' texts, one a line: what a script matches.
  [[nodiscard]] QNString Description() const;
};

// A script's answer to a popup menu: choose `command` (0: dismiss).
[[nodiscard]] QNUIScript::Expectation QNExpectMenuChoice(int command, std::string_view textContains = {});
