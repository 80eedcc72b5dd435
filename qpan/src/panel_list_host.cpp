// The host-value list: the values the panel's host application offers,
// asked for through the panel callback whenever the list is filled.
#include "qpan/panel_list_host.h"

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
  // Each node carries its value's position.
  return FillEntries(labels_, [](int position) { return intptr_t{position}; },
                     {.image = kQNPanelImageEntry, .lastKind = kHostImageKinds, .placeholderText = kTextNothingToShow});
}

const QNString* CQPHostTreeList::GetSelectedHostValue() {
  if (Tree() == nullptr || GatherSelection() == 0) return nullptr;
  const intptr_t position = GetNodeData(GetFirstSelectedNode());
  // The placeholder, or a node left from before the labels changed.
  if (position < 0 || position >= labels_.Count()) return nullptr;
  return &labels_.At(static_cast<int>(position));
}
