// A pane: its layout, client size, measuring painter and default events.
#include "panelbase/pane.h"

#include "panelbase/pane_container.h"
#include "panelbase/recording_painter.h"

// Joins a layout to a container: it supplies size, font and a measuring painter, and turns points
// into descriptors the container can act on. The layout is never null, as a base one is made here
// and SetLayout ignores null, so the other methods use it unchecked. A new client size arranges
// the items at once, while a new layout waits for the next Arrange.
QNPane::QNPane(int id, std::string_view title, int zone)
    : id_(id), title_(title), zone_(zone), layout_(std::make_unique<QNPanelLayout>()) {
  layout_->SetPane(this);
}

QNPane::~QNPane() = default;

void QNPane::SetLayout(std::unique_ptr<QNPanelLayout> layout) {
  if (!layout) return;
  layout_ = std::move(layout);
  layout_->SetPane(this);
}

void QNPane::SetClientSize(QNSize size) {
  if (client_ == size) return;
  client_ = size;
  Arrange();
}

void QNPane::Arrange() { layout_->Arrange({0, 0}); }

// The container may have no painter source, so the recorder stands in and callers get a painter
// with the pane's font already selected.
std::unique_ptr<QNPainter> QNPane::BeginMeasure() const {
  std::unique_ptr<QNPainter> painter;
  if (container_) painter = container_->MakeMeasuringPainter();
  if (!painter) painter = std::make_unique<QNRecordingPainter>();
  painter->SelectFont(Font());
  return painter;
}

QNPanelFont QNPane::Font() const { return container_ ? container_->Font() : QNPanelFont(); }

void QNPane::Paint(QNPainter& painter) {
  painter.SelectFont(Font());
  layout_->Draw(painter);
}

// An index without an item leaves the item fields at their defaults, so the result names the pane
// alone.
QNDragDescriptor QNPane::Describe(int index) const {
  QNDragDescriptor d;
  d.owner = id_;
  d.zone = zone_;
  if (const QNPanelItem* item = layout_->Item(index)) {
    d.index = index;
    d.object = item->Object();
    d.point = QNRectTopLeft(item->Rect());
  }
  return d;
}

QNDragDescriptor QNPane::DescribeAt(QNPoint point) const {
  const int index = layout_->HitTest(point);
  QNDragDescriptor d = Describe(index);
  // Describe gave the item's top left corner; the real point replaces it.
  d.point = point;
  if (const QNPanelItem* item = layout_->Item(index)) d.sortKind = item->SortMarkAt(point);
  return d;
}

bool QNPane::OnClick(QNPoint point) {
  const QNDragDescriptor d = DescribeAt(point);
  if (container_) {
    // Selecting comes first, so the click handler already sees the new selection. A click on empty
    // space is reported too but leaves the selection alone.
    if (d.IsItem()) container_->SelectItem(*this, d.index);
    container_->OnItemClick(point, d);
  }
  return d.IsItem();
}

bool QNPane::OnDoubleClick(QNPoint point) {
  const QNDragDescriptor d = DescribeAt(point);
  if (d.IsItem() && container_) container_->OnItemDoubleClick(d);
  return d.IsItem();
}

bool QNPane::OnContextMenu(QNPoint /*point*/) { return false; }
