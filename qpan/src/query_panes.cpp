// The query panel's pane set and its result-objects pane: tree-node
// descriptions, sort ranks, the result pane's item list, clicks and its
// context menu. Drops are in query_panes_drop.cpp, item clicks in
// query_panes_click.cpp.
#include "qpan/query_panes.h"

#include <memory>

#include "panelbase/frame.h"
#include "qpan/condition_pane.h"
#include "qpan/query_frame.h"
#include "qpan/query_panel.h"
#include "qpan/query_panes_texts.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "universe/universe.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

namespace {

// Qualifications a description carries (others are left out).
constexpr int32_t kMinQualification = 0;
constexpr int32_t kMaxQualification = 2;

// Sort orders the menu sets.
constexpr int kOrderAscending = 1;
constexpr int kOrderDescending = 2;

// The result objects' list: every item draggable, taking a sort and
// showing its rank beside its sort mark.
class QNResultItemList : public QNItemList {
 public:
  QNResultItemList() : QNItemList(/*sortMarks=*/true, /*vertical=*/false, /*dragItems=*/true) {}

 protected:
  void ItemCreated(QNPanelItem& item) override {
    QNItemList::ItemCreated(item);
    item.SetFeature(kQNItemDraggable, true);
    item.SetFeature(kQNItemTakesSort, true);
    item.SetFeature(kQNItemShowsRank, true);
  }
};

// The universe object an item of the result pane carries; null when the
// panel, its universe or the object is missing.
QNUniverseItem* ObjectOfItem(const QNQueryPanel* panel, const QNPanelItem* item) {
  if (!panel || !item) return nullptr;
  QNUniverse* universe = panel->GetUniverse();
  QNUniverseDictionary* dictionary = universe ? universe->GetDictionary() : nullptr;
  return dictionary ? dictionary->GetObject(item->Object()) : nullptr;
}

}  // namespace

// ---- pane set ---------------------------------------------------------------

QNQueryPaneSet::QNQueryPaneSet(QNQueryPanel* panel) : panel_(panel) {
  // Registration order gives the pane indexes: the result objects first,
  // then the conditions (pane 1, which the layout metrics measure with).
  resultPane_ = static_cast<QNResultPane*>(AddPane(std::make_unique<QNResultPane>(kQNResultPaneId, panel)));
  conditionPane_ = static_cast<QNConditionPane*>(AddPane(std::make_unique<QNConditionPane>(this, panel)));
}

QNQueryPaneSet::~QNQueryPaneSet() = default;

int QNQueryPaneSet::OnDragOver(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  return GetDropEffect(source, target);
}

void QNQueryPaneSet::DescribeTreeNode(int node, QNTreeNodeDescription& description) {
  const QNUniverseItem* item = panel_ ? panel_->ResolveTreeNode(node) : nullptr;
  if (!item) return;
  const int32_t type = item->GetType();
  if (type != kQNItemObject && type != kQNItemCondition) return;
  description.name = item->GetName(1);
  description.id = item->GetId();
  if (type == kQNItemObject) {
    const int32_t qualification = item->GetQualification();
    if (qualification >= kMinQualification && qualification <= kMaxQualification)
      description.qualification = qualification;
  }
}

int QNQueryPaneSet::GetSortRank(int paneIndex, int itemIndex, int flag) {
  // Only the result objects show ranks, and only for the order sort.
  if (flag != 0 || !panel_ || !resultPane_ || Pane(paneIndex) != resultPane_) return -1;
  const QNPanelItem* item = resultPane_->Layout()->Item(itemIndex);
  const _QNReqSortPart* sorts = panel_->GetSortPart();
  if (!item || !sorts) return -1;
  const int position = sorts->GetPosition(item->Object(), sorts->GetSortCount());
  return position < 0 ? -1 : position + 1;
}

// ---- result-objects pane ----------------------------------------------------

QNResultPane::QNResultPane(int id, QNQueryPanel* panel)
    : QNPane(id, QNResourceString(kQNTextResultPaneTitle), kQNResultPaneZone), panel_(panel) {
  auto list = std::make_unique<QNResultItemList>();
  list->SetWrap(false);
  SetLayout(std::move(list));
}

QNResultPane::~QNResultPane() = default;

QNItemList* QNResultPane::Items() const { return static_cast<QNItemList*>(Layout()); }

QNPopupMenu QNResultPane::BuildContextMenu(QNPoint point) const {
  QNPopupMenu menu;
  menu.title = QNResourceString(kQNTextResultMenuTitle);
  menu.x = point.x;
  menu.y = point.y;
  menu.Add(kQNTextResultMenuDelete, QNResourceString(kQNTextResultMenuDelete), false);
  menu.AddSeparator();
  menu.Add(kQNTextResultMenuListOfValues, QNResourceString(kQNTextResultMenuListOfValues), false);
  menu.Add(kQNTextResultMenuAscending, QNResourceString(kQNTextResultMenuAscending), false);
  menu.Add(kQNTextResultMenuDescending, QNResourceString(kQNTextResultMenuDescending), false);

  const QNDragDescriptor hit = DescribeAt(point);
  if (!hit.IsItem()) return menu;
  menu.Find(kQNTextResultMenuDelete)->enabled = true;
  if (const QNUniverseItem* object = ObjectOfItem(panel_, Layout()->Item(hit.index))) {
    menu.Find(kQNTextResultMenuListOfValues)->enabled = object->CanBeCondition() != 0;
    const bool sortable = object->CanBeSorted() != 0;
    menu.Find(kQNTextResultMenuAscending)->enabled = sortable;
    menu.Find(kQNTextResultMenuDescending)->enabled = sortable;
  }
  return menu;
}

bool QNResultPane::OnContextMenu(QNPoint point) {
  if (!panel_ || !panel_->CanEditQuery()) return false;
  const QNPopupMenu menu = BuildContextMenu(point);
  const int choice = QNUI::PopupMenu(menu);
  // A choice the menu did not offer enabled (a backend's fault) does nothing.
  if (choice == 0 || !menu.CanChoose(choice)) return QNPane::OnContextMenu(point);

  const QNDragDescriptor hit = DescribeAt(point);
  const QNPanelItem* item = Layout()->Item(hit.index);
  if (!item) return false;
  switch (choice) {
    case kQNTextResultMenuDelete:
      panel_->DeleteResultObject(hit.index);
      break;
    case kQNTextResultMenuListOfValues:
      // The command works on the selected result object: select the one
      // the menu was opened on, then run it with its own checks.
      if (Container()) Container()->SelectItem(*this, hit.index);
      if (C3PaneFrameWnd* frame = panel_->Frame()) frame->Commands().Execute(kQNCmdListOfValues);
      break;
    case kQNTextResultMenuAscending:
      panel_->SetSortOrder(item->Object(), kOrderAscending);
      break;
    case kQNTextResultMenuDescending:
      panel_->SetSortOrder(item->Object(), kOrderDescending);
      break;
    default:
      break;
  }
  return true;
}

bool QNResultPane::OnClick(QNPoint point) {
  const bool hit = QNPane::OnClick(point);
  QNPaneContainer* container = Container();
  if (!hit && container && container->SelectedPane() == this) {
    container->Deselect();
    Layout()->Invalidate();
  }
  return hit;
}
