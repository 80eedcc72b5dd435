// The registered panel factory and contexts chooser (panel.h). They are set
// by the windows layer (or a test) on the user-interface thread, before any
// provider runs a panel.
#include <utility>

#include "qpan/panel.h"

namespace {

QNQpanPanelFactory& Factory() {
  static QNQpanPanelFactory factory;
  return factory;
}

QNQpanContextChooser& Chooser() {
  static QNQpanContextChooser chooser;
  return chooser;
}

}  // namespace

QNQpanPanelFactory QNRegisterQpanPanelFactory(QNQpanPanelFactory factory) {
  return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<QNQpanPanelSession> QNMakeQpanPanel(const QNQpanPanelArguments& arguments) {
  const QNQpanPanelFactory& factory = Factory();
  return factory ? factory(arguments) : nullptr;
}

QNQpanContextChooser QNRegisterQpanContextChooser(QNQpanContextChooser chooser) {
  return std::exchange(Chooser(), std::move(chooser));
}

const QNQpanContextChooser& QNGetQpanContextChooser() { return Chooser(); }
