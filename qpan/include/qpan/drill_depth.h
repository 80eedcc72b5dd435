// QNDrillDepthComboBoxMaker: the control maker behind the query panel's
// drill-depth box, a drop-down list in which the user chooses how deep a
// drill goes. A template names it as "custom:QNDrillDepthComboBoxMaker";
// its class record is registered when qpan is loaded, so viewkit creates it
// by class name. The frame window fills and reads the box through the
// dialog's combo model of the control (QNDialogState::Models().FindCombo).
#pragma once

#include "viewkit/control_makers.h"

class QNDrillDepthComboBoxMaker : public QNControlMaker {
  QN_DECLARE_CLASS(QNDrillDepthComboBoxMaker)

 public:
  // The size the layout gives the box when the template sets none.
  static constexpr int kDefaultSize = 30;

  QNDrillDepthComboBoxMaker() = default;

  // Makes the control a drop-down list (no typed text) with its first entry
  // selected, when it has one. Answers 0 when the control already holds a
  // model of another kind.
  int Create(QNDialogState& dialog, const QNRect& rect, int controlId) override;
  [[nodiscard]] int GetDefaultSize() const override { return kDefaultSize; }
};
