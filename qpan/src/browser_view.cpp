// The condition-editor form view and the rule that lays its controls out
// when the view is resized.
#include <algorithm>

#include "qpan/query_panes.h"

QN_IMPLEMENT_CLASS(CQPBrowserView, QNPanelView::classRecord())

namespace {

// Moves a control to a new top, keeping its left edge and its size.
void MoveTop(QNRect& rect, int top) {
  const int height = rect.Height();
  rect.top = top;
  rect.bottom = top + height;
}

}  // namespace

bool QNLayoutBrowserForm(QNSize view, int margin, std::map<int, QNRect>& controls) {
  const auto objects = controls.find(kQNEditorObjectsButton);
  const auto picture = controls.find(kQNEditorObjectsPicture);
  const auto label = controls.find(kQNEditorListLabel);
  const auto list = controls.find(kQNEditorListControl);
  if (objects == controls.end() || picture == controls.end() || label == controls.end() ||
      list == controls.end())
    return false;

  // The bottom row is as high as the taller of the button and its picture;
  // the shorter one is centred on it.
  const int rowHeight = std::max(objects->second.Height(), picture->second.Height());
  const int rowTop = view.height - rowHeight - margin;
  const int objectsTop = rowTop + (rowHeight - objects->second.Height()) / 2;
  const int pictureTop = rowTop + (rowHeight - picture->second.Height()) / 2;
  MoveTop(objects->second, objectsTop);
  MoveTop(picture->second, pictureTop);
  // The second button and picture share the first pair's row positions.
  if (auto it = controls.find(kQNEditorConditionsButton); it != controls.end()) MoveTop(it->second, objectsTop);
  if (auto it = controls.find(kQNEditorConditionsPicture); it != controls.end()) MoveTop(it->second, pictureTop);

  // The list keeps its top-left corner, as much space on the right as on
  // the left, and ends above the row by the label's top offset. A view too
  // small for it leaves the list empty rather than turned inside out.
  QNRect& area = list->second;
  area.right = std::max(area.left, view.width - area.left);
  area.bottom = std::max(area.top, view.height - rowHeight - 2 * margin - label->second.top);
  return true;
}

bool CQPBrowserView::OnSize(QNSize size, int margin, std::map<int, QNRect>& controls) {
  const QNRect& old = Rect();
  SetRect(QNRectAt(QNRectTopLeft(old), size));
  return QNLayoutBrowserForm(size, margin, controls);
}
