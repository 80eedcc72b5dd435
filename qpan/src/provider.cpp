// QNQpanDataProvider: construction, destruction and the overridden operations.
#include "qpan/dataprovider.h"

#include "query/query.h"
#include "stmtforge/sql_generator.h"

// PLACEHOLDER: built by the qpan-provider step
QNQpanDataProvider::QNQpanDataProvider(QNBusClient* owner) : QNDataProviderImpl(owner) {}
// PLACEHOLDER: built by the qpan-provider step
QNQpanDataProvider::~QNQpanDataProvider() = default;
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::GetUniverseRef(QNUniverseRef&) { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::AttachResource(QNStorage*, int32_t, int32_t) { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
QNQuery* QNQpanDataProvider::GetQuery() { return nullptr; }
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::GetUniverseName(QNString&) { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::GetLimit(int32_t, int32_t&) { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::GetDataAccessName(QNDAMessage&) { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
QNSuccess QNQpanDataProvider::SetUpDataAccess(QNDataAccess*) { return QNSuccess::Fail(); }
// PLACEHOLDER: built by the qpan-provider step
void QNQpanDataProvider::SetQuery(std::unique_ptr<_QNQuery>) {}
// PLACEHOLDER: built by the qpan-provider step
QNUniverseRef* QNQpanDataProvider::GetUniverseRefAddress() const { return nullptr; }
// PLACEHOLDER: built by the qpan-provider step
void QNQpanDataProvider::SetGenerator(std::unique_ptr<_QNSqlGenerator>) {}
// PLACEHOLDER: built by the qpan-provider step
std::unique_ptr<_QNSqlGenerator> QNQpanDataProvider::TakeGenerator() { return nullptr; }
// PLACEHOLDER: built by the qpan-provider step
void QNQpanDataProvider::ClearPromptUseMarks() {}
// PLACEHOLDER: built by the qpan-provider step
void QNQpanDataProvider::DeleteResource() {}
