// The panes of the query panel and the view beside them.
//
// QNQueryPaneSet is the panel's pane container: it owns the result-objects
// pane (id 101, zone 1) and the conditions pane (id 102, zone 2, see
// condition_pane.h), and turns clicks, double-clicks and drops between them
// and the class-and-object tree into operations of the controller
// (QNQueryPanel). QNConditionEditorPane is the object behind the form view
// CQPBrowserView (template 25003): it takes over the form's mode buttons and
// its list control 1001, in which the controller shows the tree or one of
// its lists, and hands the list's events to the controller by editor mode.
//
// Failure channel: a missing controller, control, request or part makes an
// operation answer 0 (false, -1 for a rank) and change nothing; the panes
// never show messages of their own.
#pragma once

#include <cstdint>
#include <map>

#include "panelbase/drag.h"
#include "panelbase/geometry.h"
#include "panelbase/item_list.h"
#include "panelbase/pane.h"
#include "panelbase/pane_container.h"
#include "panelbase/view.h"
#include "viewkit/dialog.h"
#include "viewkit/popup_menu.h"

class QNConditionPane;
class QNQueryPanel;
class QNTreeControl;
class QNUniverse;

// Pane ids (their drag owners) and zones.
inline constexpr int kQNResultPaneId = 101;
inline constexpr int kQNConditionPaneId = 102;
inline constexpr int kQNResultPaneZone = 1;
inline constexpr int kQNConditionPaneZone = 2;

// Controls of the condition-editor form (template 25003).
inline constexpr int kQNBrowserFormTemplate = 25003;
inline constexpr int kQNEditorListLabel = 1000;       // the label above the list
inline constexpr int kQNEditorListControl = 1001;     // the tree or list of the editor mode
inline constexpr int kQNEditorObjectsButton = 1013;   // editor mode 1
inline constexpr int kQNEditorConditionsButton = 1014;  // editor mode 2
inline constexpr int kQNEditorObjectsPicture = 1015;  // the picture beside 1013
inline constexpr int kQNEditorConditionsPicture = 1016;  // the picture beside 1014

// Bitmaps the condition-editor pane puts on its pictures.
inline constexpr int32_t kQNEditorObjectsBitmap = 25005;
inline constexpr int32_t kQNEditorConditionsBitmap = 25006;

class QNResultPane;

class QNQueryPaneSet : public QNPaneContainer {
 public:
  // Creates and registers the result-objects pane (pane 0) and the
  // conditions pane (pane 1); without a controller drops get panelbase's
  // default handling.
  explicit QNQueryPaneSet(QNQueryPanel* panel);
  ~QNQueryPaneSet() override;

  [[nodiscard]] QNQueryPanel* Panel() const { return panel_; }
  [[nodiscard]] QNResultPane* ResultPane() const { return resultPane_; }
  [[nodiscard]] QNConditionPane* ConditionPane() const { return conditionPane_; }

  // A double-click on an item of either pane (query_panes_click.cpp).
  void OnItemDoubleClick(const QNDragDescriptor& target) override;
  // A click in either pane, the item already selected (query_panes_click.cpp).
  void OnItemClick(QNPoint point, const QNDragDescriptor& target) override;

  // The drop action 0..28 for a source and a target (query_panes_drop.cpp).
  [[nodiscard]] int ClassifyDrop(const QNDragDescriptor& source, const QNDragDescriptor& target) const;
  // The feedback of the action ClassifyDrop gives (query_panes_drop.cpp).
  [[nodiscard]] int GetDropEffect(const QNDragDescriptor& source, const QNDragDescriptor& target) override;
  // The feedback while a drag moves: the same as GetDropEffect.
  int OnDragOver(const QNDragDescriptor& source, const QNDragDescriptor& target) override;
  // Carries the action out; true when it was done (query_panes_drop.cpp).
  bool Drop(const QNDragDescriptor& source, const QNDragDescriptor& target) override;

  // Name, id and qualification of a tree node that resolves to an object or
  // a predefined condition; any other node leaves the description as it is.
  void DescribeTreeNode(int node, QNTreeNodeDescription& description) override;
  // The rank of the sort on the result object an item of the result-objects
  // pane shows (1 the first key); -1 for no sort, another pane or a flag.
  [[nodiscard]] int GetSortRank(int paneIndex, int itemIndex, int flag) override;

 private:
  QNQueryPanel* panel_;
  QNResultPane* resultPane_ = nullptr;        // owned by the base
  QNConditionPane* conditionPane_ = nullptr;  // owned by the base
};

class QNResultPane : public QNPane {
 public:
  // The pane with its title and a sorting, dragging, unwrapped item list.
  QNResultPane(int id, QNQueryPanel* panel);
  ~QNResultPane() override;

  [[nodiscard]] QNItemList* Items() const;
  // The context menu for a point: every entry disabled off an item; on one,
  // delete enabled, list of values when its object may be in a condition,
  // the two sorts when it may be sorted.
  [[nodiscard]] QNPopupMenu BuildContextMenu(QNPoint point) const;

  // Shows the menu (needs a controller and the edit-query permission) and
  // carries out the choice; true when a choice was carried out (a dismissed
  // menu goes to panelbase's handling).
  bool OnContextMenu(QNPoint point) override;
  // panelbase's click, then a click off every item deselects this pane's item.
  bool OnClick(QNPoint point) override;

 private:
  QNQueryPanel* panel_;
};

class QNConditionEditorPane : public QNPanelViewContent {
 public:
  QNConditionEditorPane(QNQueryPanel* panel, QNUniverse* universe);
  ~QNConditionEditorPane() override;
  QNConditionEditorPane(const QNConditionEditorPane&) = delete;
  QNConditionEditorPane& operator=(const QNConditionEditorPane&) = delete;

  // Takes over controls 1013-1016 and 1001, hands the list to the
  // controller, which makes its tree and lists on it, puts the bitmaps on
  // and enters editor mode 1; false (the panel does not open) when a
  // control, the controller or one of its lists is missing.
  [[nodiscard]] bool OnInitialUpdate(QNDialogState& state) override;
  // Mode buttons (400), the list's selection (1302), its activation (1304,
  // 1310 with 269 or 525); false for anything else.
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

  // Puts the list of an editor mode on the shared list control: its images
  // and its selection (several objects in the tree, one entry in the
  // others). The controller calls it when it enters the mode; false for an
  // unknown mode or a missing list.
  bool AttachModeList(int mode);

  // Starts a drag of the list's selection towards the pane set; refused
  // outside editor modes 1 to 5 or before the initial update.
  bool BeginListDrag();

  // The window's state and its list control while the panel's window is
  // open (or being made); null before and after, when the state may be gone.
  [[nodiscard]] QNDialogState* State() const;
  [[nodiscard]] QNTreeControl* ListControl() const;
  [[nodiscard]] QNUniverse* Universe() const { return universe_; }
  [[nodiscard]] int32_t ObjectsBitmap() const { return objectsBitmap_; }
  [[nodiscard]] int32_t ConditionsBitmap() const { return conditionsBitmap_; }

 private:
  // Puts the controller's tree and lists on the list control, which they
  // share, the tree's settings last; false when one is missing or refuses.
  bool AttachLists();
  // The list's activation in the current editor mode.
  bool OnListActivate(int code, int detail);
  bool ActivateInObjectsMode(int code, int detail);

  QNQueryPanel* panel_;
  QNUniverse* universe_;
  int32_t objectsBitmap_;
  int32_t conditionsBitmap_;
  QNDialogState* state_ = nullptr;
  QNTreeControl* list_ = nullptr;
  bool binding_ = false;  // inside OnInitialUpdate, before the window counts as open
};

// The rule by which the condition-editor form fills its view: the mode
// buttons and their pictures in one row at the bottom, centred on the row,
// the list control filling the rest. `controls` holds the form's control
// rectangles in view coordinates and is changed in place; `margin` is the
// height of 3 dialog units. False, changing nothing, when 1013, 1015, 1000
// or 1001 is missing.
[[nodiscard]] bool QNLayoutBrowserForm(QNSize view, int margin, std::map<int, QNRect>& controls);

class CQPBrowserView : public QNPanelView {
  QN_DECLARE_CLASS(CQPBrowserView)

 public:
  CQPBrowserView() = default;

  // Template 25003.
  [[nodiscard]] int FormTemplate() const override { return kQNBrowserFormTemplate; }
  // The view got a new size: its rectangle follows and the form's controls
  // are laid out by QNLayoutBrowserForm.
  bool OnSize(QNSize size, int margin, std::map<int, QNRect>& controls);
};
