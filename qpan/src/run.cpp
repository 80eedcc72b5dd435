// The run of the query-technique data provider.
#include "qpan/dataprovider.h"

// PLACEHOLDER: built by the qpan-run step
QNSuccess QNQpanDataProvider::Run(QNStorage*, QNLDBOwner*, std::shared_ptr<QNStorage>, QNDataAccess*) {
  return QNSuccess::Fail();
}

// PLACEHOLDER: built by the qpan-run step
QNSuccess QNQpanDataProvider::RunConverted(QNStorage*, QNLDBOwner*, std::shared_ptr<QNStorage>, QNDataAccess*) {
  return QNSuccess::Fail();
}

// PLACEHOLDER: built by the qpan-run step
QNSuccess QNQpanDataProvider::PreparePrompts(QNDataAccess*, const QNString&) { return QNSuccess::Fail(); }

// PLACEHOLDER: built by the qpan-run step
QNSuccess QNQpanDataProvider::SetResultColumnNames(_QNGenSelect&, QNDataAccess*) { return QNSuccess::Fail(); }

// PLACEHOLDER: built by the qpan-run step
QNSuccess QNQpanDataProvider::FillColumns(_QNGenSelect&, size_t&, QNLDBOwner*) { return QNSuccess::Fail(); }
