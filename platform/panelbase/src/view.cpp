// The view beside the panes and its registration by class name.
#include "panelbase/view.h"

#include "viewkit/templates.h"

QN_IMPLEMENT_CLASS(QNPanelView, QNObject::classQNObject)

std::vector<int> QNPanelView::FormControls() const {
  std::vector<int> ids;
  if (const QNTemplate* form = QNFindTemplate(FormTemplate()))
    for (const QNTemplateControl& line : form->Controls()) ids.push_back(line.id);
  return ids;
}
