// The notification codes every dialog event carries (QNDialogEvent::code),
// the same under a test's script and in a real window, and the details that
// go with them (QNDialogEvent::detail).
//
//   code | raised by                          | detail
//   -----|------------------------------------|---------------------------
//   200  | edit or number field text changed  | 0
//   300  | button pressed (OK, Cancel, close) | 0 (tab: the tab index)
//   400  | radio button turned on             | 0
//   500  | check box changed                  | the new check (0, 1, 2)
//   602  | list or combo selection changed    | the selected item, -1 none
//   603  | list item double-clicked           | the item
//   1302 | tree selection changed             | the selected node, -1 none
//   1304 | tree item double-clicked (which    | the node
//        | also opens or closes it)           |
//   1310 | tree or list activated by a key    | 269 Enter, 525 Ctrl+Enter
//   1312 | a tree node's check mark toggled   | the node (its mark already
//        | by the user                        | changed)
//   1314 | a drag dropped onto a tree (event  | the target node under the
//        | control: the target; source: the   | pointer, -1 none; the nodes
//        | control the drag came from)        | dragged: the source's selection
#pragma once

inline constexpr int kQNNotifyEditChange = 200;
inline constexpr int kQNNotifyPress = 300;
inline constexpr int kQNNotifyRadio = 400;
inline constexpr int kQNNotifyCheck = 500;
inline constexpr int kQNNotifyListSelect = 602;
inline constexpr int kQNNotifyListActivate = 603;
inline constexpr int kQNNotifyTreeSelect = 1302;
inline constexpr int kQNNotifyTreeExpand = 1304;
inline constexpr int kQNNotifyTreeActivate = 1310;
inline constexpr int kQNNotifyTreeCheck = 1312;
inline constexpr int kQNNotifyTreeDrop = 1314;

// Details of kQNNotifyTreeActivate.
inline constexpr int kQNActivateEnter = 269;
inline constexpr int kQNActivateCtrlEnter = 525;
