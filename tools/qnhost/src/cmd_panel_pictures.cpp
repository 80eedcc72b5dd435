// The staged pictures of the open query panel (cmd_panel_pictures.h).
#include "cmd_panel_pictures.h"

#include "cmd_windows_pictures.h"
#include "qpan/query_frame.h"
#include "qpan/query_panel.h"
#include "qpan/query_panes.h"
#include "qtview/offscreen.h"
#include "universe/universe_item.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"

namespace {

// The operator list's first entry (EQUAL).
constexpr int kFirstOperatorEntry = 0;
// The condition made on the new (empty) request: the conditions pane's only item.
constexpr int kFirstCondition = 0;

// The first node of the list control that stands for an object.
int FirstObjectNode(const QNQueryPanel& panel) {
  const QNTreeControl* tree = panel.GetListControl();
  if (tree == nullptr) return -1;
  for (int node = 0; node < tree->Count(); ++node) {
    const QNUniverseItem* item = panel.ResolveTreeNode(node);
    if (item != nullptr && item->GetType() == kQNItemObject) return node;
  }
  return -1;
}

bool Fail(std::string& error, const std::string& why) {
  error = why;
  return false;
}

// A press on a command, as its button or menu entry gives it.
void Command(QNQueryPanel& panel, QNOffscreenDialog& window, int command) {
  QNDialogEvent press;
  press.kind = QNDialogEvent::Kind::Click;
  press.control = command;
  press.code = kQNNotifyPress;
  (void)panel.Deliver(press);
  window.Sync();
}

bool ShowMode(QNQueryPanel& panel, QNOffscreenDialog& window, int mode, std::string& error) {
  (void)panel.SetEditorMode(mode, 0);
  window.Sync();
  if (panel.GetEditorMode() != mode)
    return Fail(error, "panel-mode-" + std::to_string(mode) + ".png: the panel did not enter editor mode " +
                           std::to_string(mode));
  return true;
}

}  // namespace

bool QNHostDrawQueryPanel(QNOffscreenModal& modal, QNQueryPanel& panel, QNHostPictureFolder& pictures,
                          std::string& error) {
  QNOffscreenDialog* window = modal.Dialog();
  if (window == nullptr) return Fail(error, "the query panel did not open as a dialog");
  if (!pictures.WriteModal(modal, "panel-request.png", error)) return false;

  // A query of several requests already shows tabs: the new request adds one more.
  const int tabsBefore = panel.GetTabCount();
  Command(panel, *window, kQNCmdNewRequest);
  const int tabs = panel.GetTabCount();
  if (tabs != tabsBefore + 1) return Fail(error, "panel-tabs.png: the new-request command added no request");
  if (panel.GetFrame() == nullptr || !panel.GetFrame()->IsTabBarShown())
    return Fail(error, "panel-tabs.png: the requests' tab bar is not shown");
  if (!window->IsVisible(kQNPanelTabControlId) || window->ItemCount(kQNPanelTabControlId) != tabs)
    return Fail(error, "panel-tabs.png: the window shows " + std::to_string(window->ItemCount(kQNPanelTabControlId)) +
                           " tabs, " + (window->IsVisible(kQNPanelTabControlId) ? "shown" : "hidden"));
  if (!pictures.WriteModal(modal, "panel-tabs.png", error)) return false;

  // A condition from the tree, as Ctrl+Enter on the selected object makes it.
  const int node = FirstObjectNode(panel);
  if (node < 0) return Fail(error, "panel-mode-3.png: the tree shows no object");
  if (!window->Select(kQNEditorListControl, node) ||
      !window->Key(kQNEditorListControl, QNOffscreenKey::Enter, /*ctrl=*/true))
    return Fail(error, "panel-mode-3.png: the tree's object cannot be chosen");
  if (panel.GetCurrentItem() == nullptr || panel.GetEditorMode() != kQNEditorModeOperators)
    return Fail(error, "panel-mode-3.png: no condition is being edited in the operator list");
  if (!pictures.WriteModal(modal, "panel-mode-3.png", error)) return false;

  if (!window->Select(kQNEditorListControl, kFirstOperatorEntry) ||
      !window->Key(kQNEditorListControl, QNOffscreenKey::Enter))
    return Fail(error, "panel-mode-4.png: the operator list's first entry cannot be chosen");
  if (panel.GetEditorMode() != kQNEditorModeOperands)
    return Fail(error, "panel-mode-4.png: choosing the operator did not show the operand kinds");
  if (!pictures.WriteModal(modal, "panel-mode-4.png", error)) return false;

  for (const int mode : {kQNEditorModeHostList, kQNEditorModeConditions}) {
    if (!ShowMode(panel, *window, mode, error)) return false;
    if (!pictures.WriteModal(modal, "panel-mode-" + std::to_string(mode) + ".png", error)) return false;
  }

  // A click on the condition's object: its object is to be replaced from the tree.
  if (!window->ClickPaneItem(kQNConditionPaneId, kFirstCondition, kQNPartObject) ||
      panel.GetEditorMode() != kQNEditorModeObjects || panel.GetEditStep() != kQNEditStepObject)
    return Fail(error, "panel-mode-1.png: a click on the condition's object did not show the tree to replace it");
  return pictures.WriteModal(modal, "panel-mode-1.png", error);
}
