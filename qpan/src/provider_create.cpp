// QNQpanDataProvider: the creation phases and the panel-and-run loop.
#include "qpan/dataprovider.h"

// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::CreateInWizard(QNStorage*, QNLDBOwner*, const QNDPParameterList&) { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::Create(QNStorage*, QNLDBOwner*, int32_t, QNDPWizardInfo*) { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::CreateFromObjects(QNStorage*, QNLDBOwner*, const std::vector<int32_t>&) {
  return QNSuccess::Fail();
}
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::PrepareCreate(QNStorage*, QNLDBOwner*, QNDPWizardInfo&) { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::EditAndRun() { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::OpenEditAndRun(QNStorage*, QNLDBOwner*, int32_t, const QNDPParameterList*) {
  return QNSuccess::Fail();
}
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::PrepareDataAccess(QNStorage*, QNDataAccess*&, std::shared_ptr<QNStorage>&) {
  return QNSuccess::Fail();
}
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::PanelAndRunLoop(QNStorage*, QNLDBOwner*, QNDataAccess*, std::shared_ptr<QNStorage>) {
  return QNSuccess::Fail();
}
