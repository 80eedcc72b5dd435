// The host-value list: the values the panel's host application offers,
// asked for through the panel callback whenever the list is filled.
#include "qpan/panel_list_host.h"

#include "utilkit/restext.h"

namespace {

// Shown as the only node when the host offers no value.
constexpr int32_t kTextNothingToShow = 25053;
constexpr int32_t kHostImageKinds = 1;

}  // namespace

CQPHostTreeList::CQPHostTreeList(QNDialogState* owner, QNHostListPanel* panel)
    : CQPBaseTreeList(owner, 1), panel_(panel) {}

CQPHostTreeList::~CQPHostTreeList() = default;

int CQPHostTreeList::Fill() {
  if (panel_ == nullptr) return 0;
  values_.Clear();
  labels_.Clear();
  const QNPanelCallback callback = panel_->GetPanelCallback();
  if (callback == nullptr) return 0;
  QNPanelCallbackRecord record;
  record.provider = panel_->GetDataProvider();
  // The host's answer to this code carries no meaning: what it put in the
  // list is what it offers.
  (void)callback(kQNPanelCallbackFillHostList, &record, &values_);
  for (const QNString& value : values_) labels_.Append(value);

  if (Tree() == nullptr) return 0;
  if (labels_.IsEmpty()) {
    SetEmpty(1);
    const int32_t node = InsertTopNode(QNResourceString(kTextNothingToShow));
    if (node < 0) return 0;
    SetNodeImage(node, kQNPanelImagePlaceholder, kHostImageKinds);
    return SetNodeData(node, kQNNoNodeData);
  }
  SetEmpty(0);
  for (int i = 0; i < labels_.Count(); ++i) {
    if (labels_.At(i).IsEmpty()) continue;
    const int32_t node = InsertTopNode(labels_.At(i));
    if (node < 0) return 0;
    if (SetNodeImage(node, kQNPanelImageEntry, kHostImageKinds) == 0) return 0;
    if (SetNodeData(node, i) == 0) return 0;
  }
  ExpandAll();
  return 1;
}

const QNString* CQPHostTreeList::GetSelectedHostValue() {
  if (Tree() == nullptr || GatherSelection() == 0) return nullptr;
  const intptr_t position = GetNodeData(GetFirstSelectedNode());
  // The placeholder, or a node left from before the labels changed.
  if (position < 0 || position >= labels_.Count()) return nullptr;
  return &labels_.At(static_cast<int>(position));
}
