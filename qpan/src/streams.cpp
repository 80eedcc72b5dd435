// The query streams of the query-technique data provider.
#include "qpan/dataprovider.h"

// PLACEHOLDER: built by the qpan-streams step
QNSuccess QNQpanDataProvider::SaveQuery(QNStorage*) { return QNSuccess::Fail(); }

// PLACEHOLDER: built by the qpan-streams step
QNSuccess QNQpanDataProvider::ReadQueryStreams(QNStorage*) { return QNSuccess::Fail(); }
