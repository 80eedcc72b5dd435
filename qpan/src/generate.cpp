// SQL generation of the query-technique data provider.
#include "qpan/dataprovider.h"

// PLACEHOLDER: built by the qpan-run step
QNSuccess QNQpanDataProvider::GenerateSQL() { return QNSuccess::Fail(); }

// PLACEHOLDER: built by the qpan-run step
QNSuccess QNQpanDataProvider::CollectStatements(_QNGenSelect&) { return QNSuccess::Fail(); }

// PLACEHOLDER: built by the qpan-run step
void QNQpanDataProvider::ReportGenerationError(int16_t) {}

// PLACEHOLDER: built by the qpan-run step
QNPtrList<QNUniverseContext>* QNChooseContexts(int32_t, int32_t, QNPtrList<QNUniverseContext>*, const QNString*) {
  return nullptr;
}

// PLACEHOLDER: built by the qpan-run step
int32_t QNConfirmCartesianProduct(int32_t) { return 0; }
