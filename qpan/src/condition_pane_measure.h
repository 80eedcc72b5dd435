// The painter a conditions pane item measures its texts with: its pane's,
// with the panel's font, or a fixed-metrics one while the item is in no
// pane.
#pragma once

#include <memory>

#include "panelbase/painter.h"

class QNConditionPaneItem;

[[nodiscard]] std::unique_ptr<QNPainter> QNConditionPaneMeasuringPainter(const QNConditionPaneItem& item);
