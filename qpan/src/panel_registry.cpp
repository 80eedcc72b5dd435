// The registered panel factory and contexts chooser.
#include "qpan/panel.h"

// PLACEHOLDER: built by the qpan-provider step
QNQpanPanelFactory QNRegisterQpanPanelFactory(QNQpanPanelFactory) { return {}; }
// PLACEHOLDER: built by the qpan-provider step
std::unique_ptr<QNQpanPanelSession> QNMakeQpanPanel(const QNQpanPanelArguments&) { return nullptr; }
// PLACEHOLDER: built by the qpan-provider step
QNQpanContextChooser QNRegisterQpanContextChooser(QNQpanContextChooser) { return {}; }
// PLACEHOLDER: built by the qpan-provider step
const QNQpanContextChooser& QNGetQpanContextChooser() {
  static const QNQpanContextChooser none;
  return none;
}
