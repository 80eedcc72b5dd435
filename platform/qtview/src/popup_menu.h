// Popup menus of the UI service (viewkit/popup_menu.h) as a QMenu.
#pragma once

#include "viewkit/popup_menu.h"

class QWidget;

// The object name of the menu, for the offscreen kit.
inline constexpr const char* kQNPopupMenuName = "qn_popup_menu";

// Shows the menu at its point of `owner` (the screen when null) and answers
// the command of the entry chosen, 0 when it was dismissed.
int QNQtPopupMenu(const QNPopupMenu& menu, QWidget* owner);
