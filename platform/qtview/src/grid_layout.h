// Places a dialog's controls on a QGridLayout from its template's cells: no
// pixel positions, so the window takes the desktop's fonts and style and
// resizes. A dialog without a template gets its controls one per row, in id
// order.
#pragma once

#include <memory>
#include <vector>

#include "control_view.h"

class QDialog;
class QGridLayout;
class QWidget;
class QNDialogState;
struct QNTemplate;
struct QNTemplateControl;

// Makes the views of the state's controls, lays them out on the window from
// the template (null: none) and answers them in layout order.
std::vector<std::unique_ptr<QNQtControlView>> QNLayOutDialog(QDialog& window, QNDialogState& state,
                                                             const QNTemplate* layout, QNQtEventSink& sink);

// Places a control's widget in its template line's cell and spans, with the
// line's minimum width (a custom control without one: its maker's) and, for
// [grow], the stretch of its row and column.
void QNPlaceInCell(QGridLayout& grid, QWidget* widget, const QNTemplateControl& line, const QNDialogState& state);
