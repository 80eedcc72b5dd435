// Scripted pane steps on a panel's open window: clicks, double-clicks and
// menus at the points items give, and drops through the pane container's
// drag state machine.
#include <algorithm>

#include "groundlib/trace.h"
#include "panelbase/panel.h"
#include "viewkit/tree_control.h"

namespace {

// The client size a pane gets for a step when no window has sized it (a
// run without a window system): some layouts place nothing in a pane of
// no width, and a step must land where the user would see the item.
constexpr QNSize kStandInClientSize{640, 320};

// A point of the pane that no item covers: just below the lowest item.
QNPoint EmptyAreaPoint(const QNPane& pane) {
  int bottom = 0;
  const QNPanelLayout& layout = *pane.Layout();
  for (int i = 0; i < layout.Count(); ++i) bottom = std::max(bottom, layout.Item(i)->Rect().bottom);
  return {0, bottom};
}

// Where a click on the place lands; false with `error` set.
bool PointOf(const QNPane& pane, const QNPanePlace& place, QNPoint& out, QNString& error) {
  if (place.item == -1) {
    out = EmptyAreaPoint(pane);
    return true;
  }
  const QNPanelItem* item = pane.Layout()->Item(place.item);
  if (!item) {
    error = QNString::Format("pane %d has no item %d", place.pane, place.item);
    return false;
  }
  if (QNRectIsEmpty(item->Rect())) {
    error = QNString::Format("item %d of pane %d is not laid out: nothing to click", place.item, place.pane);
    return false;
  }
  if (place.sortMark != kQNNoSortKind) {
    if (item->SortMarkPoint(place.sortMark, out)) return true;
    error = QNString::Format("item %d of pane %d shows no sort mark of kind %d", place.item, place.pane, place.sortMark);
    return false;
  }
  if (item->PartPoint(place.part, place.operand, out)) return true;
  error = QNString::Format("item %d of pane %d has no part %d (operand %d)", place.item, place.pane, place.part,
                           place.operand);
  return false;
}

const char* KindName(QNPanePlace::Kind kind) {
  switch (kind) {
    case QNPanePlace::Kind::Pane: return "pane";
    case QNPanePlace::Kind::Tree: return "tree";
    case QNPanePlace::Kind::SortTool: return "sort tool";
  }
  return "place";
}

}  // namespace

bool QNPanelBase::RunPaneStep(const QNDialogStep& step, QNString& error) {
  if (!windowOpen_ || !frame_ || !frame_->State()) {
    error = QNString("the panel's window is not open");
    return false;
  }
  if (!paneSet_) {
    error = QNString("the panel shows no panes");
    return false;
  }
  const bool done = RunPaneStepOn(*paneSet_, step, error);
  if (frame_->State()) frame_->UpdateCommandControls();
  return done;
}

QNPane* QNPanelBase::StepPane(int paneId, QNString& error) const {
  if (!windowOpen_ || !frame_ || !frame_->State()) {
    error = QNString("the panel's window is not open");
    return nullptr;
  }
  if (!paneSet_) {
    error = QNString("the panel shows no panes");
    return nullptr;
  }
  QNPane* pane = paneSet_->PaneById(paneId);
  if (!pane || !pane->Layout()) {
    error = QNString::Format("the panel has no pane %d", paneId);
    return nullptr;
  }
  const int framePane = QNFramePaneOfSetPane(paneSet_->IndexOf(pane));
  if (framePane < kQNPanelPaneCount && !frame_->IsPaneShown(framePane)) {
    error = QNString::Format("pane %d is hidden", paneId);
    return nullptr;
  }
  if (pane->ClientSize().width <= 0) pane->SetClientSize(kStandInClientSize);
  return pane;
}

QNPane* QNPanelBase::PlacePoint(const QNPanePlace& place, QNPoint& out, QNString& error) const {
  if (place.kind != QNPanePlace::Kind::Pane) {
    error = QNString::Format("a click lands on a pane, not on the %s", KindName(place.kind));
    return nullptr;
  }
  QNPane* pane = StepPane(place.pane, error);
  return pane && PointOf(*pane, place, out, error) ? pane : nullptr;
}

bool QNPanelBase::DescribeDragPlace(const QNPanePlace& place, bool source, QNDragDescriptor& out,
                                    QNString& error) const {
  switch (place.kind) {
    case QNPanePlace::Kind::SortTool:
      if (!source) break;
      out = QNPaneContainer::SortTool(place.sortMark);
      return true;
    case QNPanePlace::Kind::Tree: {
      out = QNPaneContainer::TreeNode(-1);
      if (!source) return true;
      if (!windowOpen_ || !frame_ || !frame_->State()) {
        error = QNString("the panel's window is not open");
        return false;
      }
      if (!frame_->IsPaneShown(kQNPanelViewPane)) {
        error = QNString("the view beside the panes is hidden: its tree cannot be dragged from");
        return false;
      }
      // The tree beside the panes is the view's form's tree (else the first
      // tree the content made); a drag takes its selected nodes.
      QNDialogState& state = *frame_->State();
      std::vector<int> candidates = formControls_;
      for (const int id : state.ControlIds())
        if (std::find(candidates.begin(), candidates.end(), id) == candidates.end()) candidates.push_back(id);
      for (const int id : candidates) {
        const QNTreeControl* tree = state.Models().FindTree(id);
        if (!tree) continue;
        out.index = tree->SelectedNode();
        if (out.index >= 0) return true;
        error = QNString::Format("nothing is selected in tree %d to drag", id);
        return false;
      }
      error = QNString("the panel's window has no tree");
      return false;
    }
    case QNPanePlace::Kind::Pane: {
      QNPoint point;
      const QNPane* pane = PlacePoint(place, point, error);
      if (!pane) return false;
      if (place.sortMark != kQNNoSortKind || place.item < 0) {
        out = pane->DescribeAt(point);
      } else {
        // The item itself, wherever its marks lie.
        out = pane->Describe(place.item);
        out.point = point;
      }
      return true;
    }
  }
  error = QNString::Format("nothing can be dropped on a %s", KindName(place.kind));
  return false;
}

bool QNPanelBase::RunPaneStepOn(QNPaneContainer& container, const QNDialogStep& step, QNString& error) {
  using A = QNDialogStep::Action;
  if (step.action == A::PaneDrop) {
    QNDragDescriptor source;
    QNDragDescriptor target;
    if (!DescribeDragPlace(step.from, true, source, error)) return false;
    if (!DescribeDragPlace(step.place, false, target, error)) return false;
    if (container.Phase() != QNPaneContainer::DragPhase::Idle) container.CancelDrag();
    if (!container.BeginDrag(source)) {
      error = QNString::Format("no drag starts from the %s (owner %d, item %d)", KindName(step.from.kind),
                               source.owner, source.index);
      return false;
    }
    const QNDragKeys keys{step.ctrl, step.shift};
    container.DragOver(target, keys);
    if (!container.CompleteDrop(target, keys))
      QNTrace::Printf("panel %b: drop refused (owner %d item %d onto owner %d item %d)", prefix_, source.owner,
                      source.index, target.owner, target.index);
    return true;
  }
  QNPoint point;
  QNPane* pane = PlacePoint(step.place, point, error);
  if (!pane) return false;
  switch (step.action) {
    case A::PaneClick:
      pane->OnClick(point);
      return true;
    case A::PaneDoubleClick:
      // The first press of a double-click is a click, as in a window; a
      // click that ended the run leaves no window for the second.
      pane->OnClick(point);
      if (!frame_->State() || !frame_->State()->IsEnded()) pane->OnDoubleClick(point);
      return true;
    case A::PaneMenu:
      pane->OnContextMenu(point);
      return true;
    default:
      break;
  }
  error = QNString("not a pane step");
  return false;
}
