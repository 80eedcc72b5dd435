// The connections of a reopened document's RDBMS data accesses. A data
// access stores only the id of its connection; the definition (network
// layer, connect string, ...) is the process's connection store's, which
// the application fills from where it keeps its connections. For qnhost
// that place is the universe a data access names: its connection, when it
// has the stored id, is put into the store and the data access takes it.
#pragma once

class QNUniverseRepository;
struct QNHostDataProvider;

// Data accesses without a universe, or whose universe cannot be opened or
// names another connection, are left as they are: their run then fails with
// its own message (the universe check or the missing connection).
void QNHostSupplyConnections(QNHostDataProvider& entry, QNUniverseRepository& universes);
