// The grid: each control in its cell and spans; [grow] gives a control's
// row and column the extra space; a minimum width in average characters
// follows the window's font (a custom control without one takes its
// maker's default size, in the same characters).
#include "grid_layout.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>

#include "viewkit/control_makers.h"
#include "viewkit/dialog.h"
#include "viewkit/templates.h"

namespace {

void SetMinimumWidth(QWidget* widget, int characters) {
  if (characters <= 0) return;
  widget->setMinimumWidth(widget->fontMetrics().averageCharWidth() * characters);
}

}  // namespace

std::vector<std::unique_ptr<QNQtControlView>> QNLayOutDialog(QDialog& window, QNDialogState& state,
                                                             const QNTemplate* dialogTemplate, QNQtEventSink& sink) {
  std::vector<std::unique_ptr<QNQtControlView>> views;
  auto* grid = new QGridLayout(&window);
  if (dialogTemplate == nullptr) {
    int row = 0;
    for (int id : state.ControlIds()) {
      QNQtViewSpec spec{.id = id, .kind = state.Kind(id)};
      views.push_back(QNMakeControlView(spec, sink, &window));
      grid->addWidget(views.back()->Widget(), row++, 0);
    }
    return views;
  }
  SetMinimumWidth(&window, dialogTemplate->Dialog().minimumWidth);
  for (const QNTemplateControl& line : dialogTemplate->Controls()) {
    // The state's kind wins: a custom control's maker has made it a kind
    // of its own.
    QNQtViewSpec spec{.id = line.id, .kind = state.Has(line.id) ? state.Kind(line.id) : line.kind, .flags = line.flags};
    views.push_back(QNMakeControlView(spec, sink, &window));
    QNPlaceInCell(*grid, views.back()->Widget(), line, state);
  }
  return views;
}

void QNPlaceInCell(QGridLayout& grid, QWidget* widget, const QNTemplateControl& line, const QNDialogState& state) {
  // A custom control the template gives no width gets its maker's.
  const QNControlMaker* maker = line.kind == QNControlKind::Custom ? state.Maker(line.id) : nullptr;
  SetMinimumWidth(widget, line.minimumWidth > 0 || maker == nullptr ? line.minimumWidth : maker->GetDefaultSize());
  grid.addWidget(widget, line.row, line.column, line.rowSpan, line.columnSpan);
  if (line.Has(kQNTemplateGrow)) {
    grid.setRowStretch(line.row, 1);
    grid.setColumnStretch(line.column, 1);
  }
}
