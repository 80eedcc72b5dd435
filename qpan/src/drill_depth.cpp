// QNDrillDepthComboBoxMaker: its class record and the combo box it makes.
#include "qpan/drill_depth.h"

#include "viewkit/controls.h"

QN_IMPLEMENT_CLASS(QNDrillDepthComboBoxMaker, QNControlMaker::classRecord())

int QNDrillDepthComboBoxMaker::Create(QNDialogState& dialog, const QNRect& /*rect*/, int controlId) {
  QNComboControl* combo = dialog.Models().Combo(controlId);
  if (combo == nullptr) return 0;
  combo->SetEditable(false);
  SetControl(controlId);
  combo->SetCurSel(0);
  return 1;
}
