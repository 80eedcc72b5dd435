// Places a dialog's controls on a QGridLayout from its template's cells: no
// pixel positions, so the window takes the desktop's fonts and style and
// resizes. A dialog without a template gets its controls one per row, in id
// order.
#pragma once

#include <memory>
#include <vector>

#include "control_view.h"

class QDialog;
class QNDialogState;
struct QNTemplate;

// Makes the views of the state's controls, lays them out on the window from
// the template (null: none) and answers them in layout order.
std::vector<std::unique_ptr<QNQtControlView>> QNLayOutDialog(QDialog& window, QNDialogState& state,
                                                             const QNTemplate* layout, QNQtEventSink& sink);
