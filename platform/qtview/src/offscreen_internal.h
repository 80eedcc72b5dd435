// What the kit's two files share.
#pragma once

#include <memory>

#include <Qt>

#include "qtview/offscreen.h"

class QNQtDialogWindow;

[[nodiscard]] Qt::Key QNOffscreenQtKey(QNOffscreenKey key);
// A kit handle on a window that someone else owns and runs (a modal run of
// the UI service); null for null.
[[nodiscard]] std::unique_ptr<QNOffscreenDialog> QNOffscreenWrapWindow(QNQtDialogWindow* window);
