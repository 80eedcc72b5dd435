// Plays the dialog steps of a UI script (viewkit/ui.h) on an offscreen
// window as a user's clicks, keys and drags, for `qnhost pick --offscreen
// --script`. What the kit cannot do with the mouse (clearing or adding to a
// selection, a drag between trees) reaches the logic as the event the
// window would raise, and the window shows the result.
#pragma once

#include <string>

#include "viewkit/dialog.h"
#include "viewkit/ui.h"

class QNOffscreenDialog;

// Empty when the step was played; else why the window cannot take it, to
// follow "control N" in a message ("is missing", "is a tree without check
// marks"...). A drop onto the tree the drag came from is refused by the
// view and plays as nothing.
std::string QNHostPlayOffscreenStep(QNOffscreenDialog& window, QNDialogLogic& logic, const QNDialogStep& step);
