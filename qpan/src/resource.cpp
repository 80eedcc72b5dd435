// The query-technique resource.
#include "qpan/resource.h"

// PLACEHOLDER: built by the qpan-streams step
QN_IMPLEMENT_CLASS(QNQpanResource, QNDPResourceImpl::classRecord())

// PLACEHOLDER: built by the qpan-streams step
QNQpanResource::QNQpanResource() = default;

// PLACEHOLDER: built by the qpan-streams step
QNQpanResource::QNQpanResource(void* context, void* storage) : QNDPResourceImpl(context, storage) {}

// PLACEHOLDER: built by the qpan-streams step
QNQpanResource::~QNQpanResource() = default;

// PLACEHOLDER: built by the qpan-streams step
QNSuccess QNQpanResource::Save(QNStorage*) { return QNSuccess::Fail(); }

// PLACEHOLDER: built by the qpan-streams step
QNSuccess QNQpanResource::Load(QNStorage*) { return QNSuccess::Fail(); }

// PLACEHOLDER: built by the qpan-streams step
void QNQpanResource::SetConnection(const QNSQLConnection&) {}

// PLACEHOLDER: built by the qpan-streams step
void QNQpanResource::SetConnectionString(const QNString&) {}
