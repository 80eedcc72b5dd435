// Chooses the view of a control by its kind and names its widget qn_<id>.
#include "view_kinds.h"

namespace {

// Returns the maker function itself, which the caller then runs. A kind without a case of its own
// falls to the static view, so the result is never null.
QNQtViewMaker MakerOf(QNControlKind kind) {
  switch (kind) {
    case QNControlKind::Button: return QNMakeButtonView;
    case QNControlKind::Radio: return QNMakeRadioView;
    case QNControlKind::CheckBox: return QNMakeCheckBoxView;
    case QNControlKind::Edit: return QNMakeEditView;
    case QNControlKind::NumberField: return QNMakeNumberView;
    case QNControlKind::Progress: return QNMakeProgressView;
    case QNControlKind::Picture: return QNMakePictureView;
    case QNControlKind::ListBox: return QNMakeListView;
    case QNControlKind::Combo: return QNMakeComboView;
    case QNControlKind::Tab: return QNMakeTabView;
    case QNControlKind::Tree: return QNMakeTreeView;
    default: return QNMakeStaticView;
  }
}

}  // namespace

std::unique_ptr<QNQtControlView> QNMakeControlView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent) {
  std::unique_ptr<QNQtControlView> view = MakerOf(spec.kind)(spec, sink, parent);
  // Named here rather than in the makers, so the views of all kinds get a name in the same way. A
  // control with id 12 has its widget named qn_12.
  view->Widget()->setObjectName(QString("qn_%1").arg(spec.id));
  return view;
}
