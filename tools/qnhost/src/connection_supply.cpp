// Connections of reopened data accesses from their universes (connection_supply.h).
#include "connection_supply.h"

#include "document_session.h"
#include "pagekit/connection.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "rdblink/sqldataaccessimpl.h"
#include "universe/parameters.h"
#include "universe/universe_repository.h"
#include "universe_json/file_universe.h"

// Walks the data accesses of one provider's resource and passes over those that are not SQL ones
// or whose universe is invalid, refused or cannot be opened. For the others it compares the stored
// connection id with the universe's own. On a match the definition goes into the process-wide
// store first, because LoadConnection takes it from there by id. A universe that was opened is
// released whether or not the ids matched.
void QNHostSupplyConnections(QNHostDataProvider& entry, QNUniverseRepository& universes) {
  QNDPResourceImpl* resource = entry.provider ? entry.provider->GetResource() : nullptr;
  if (resource == nullptr) return;
  for (const QNDPDataAccessEntry& listed : resource->DataAccesses()) {
    auto* access = dynamic_cast<QNSQLDataAccessImpl*>(listed.access);
    if (access == nullptr) continue;
    QNUniverseRef reference;
    access->GetUniverseRef(reference);
    if (!reference.IsValid() || universes.CheckAccess(reference.GetText().view()) == kQNUniverseAccessRefused) continue;
    QNUniverse* universe = universes.Open(reference.GetText().view(), entry.provider);
    if (universe == nullptr) continue;
    QNSQLConnection stored;
    (void)access->GetConnection(stored);  // always success
    const auto* file = dynamic_cast<const QNFileUniverse*>(universe);
    const QNParameters* parameters = universe->GetParameters();
    // Only a file universe offers a connection definition here, so another kind is opened and
    // released with no change.
    if (file != nullptr && parameters != nullptr && parameters->GetConnectionId() == stored.id) {
      QNConnectionStore::Process().Store(static_cast<uint16_t>(stored.id), file->GetConnectionDefinition());
      access->LoadConnection();
    }
    (void)universes.Release(universe);  // opened here: it is ours to give back
  }
}
