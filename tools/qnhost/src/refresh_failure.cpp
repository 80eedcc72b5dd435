// Describing a failed run of a data provider (refresh_failure.h).
#include "refresh_failure.h"

#include "document_session.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "rdblink/sqldataaccess.h"
#include "universe/universe_repository.h"
#include "universe_json/file_repository.h"

// The data accesses are tried in order and the first one that yields an explanation decides the
// text. Those that are not SQL accesses are passed over.
std::string QNHostDescribeRunFailure(QNDataProviderImpl& provider, QNSuccess status,
                                     QNUniverseRepository* universes) {
  QNDPResourceImpl* resource = provider.GetResource();
  if (resource == nullptr) return "the data provider has no resource";
  for (const QNDPDataAccessEntry& entry : resource->DataAccesses()) {
    auto* access = dynamic_cast<QNSQLDataAccess*>(entry.access);
    if (access == nullptr) continue;
    QNString message;
    // The database's own message is the most specific, so it comes before the guesses drawn from
    // the universe and the connection.
    if (access->GetRDBMSMessage(message).IsSuccess() && !message.IsEmpty()) return message.str();
    QNUniverseRef reference;
    access->GetUniverseRef(reference);
    QNSQLConnection connection;
    (void)access->GetConnection(connection);  // always success
    // This test must stay ahead of the next one, which calls through `universes`. A null
    // repository is accepted only while no data access refers to a universe.
    if (reference.IsValid() && universes == nullptr)
      return "the universe \"" + reference.GetText().str() + "\" cannot be looked up";
    if (reference.IsValid() && universes->CheckAccess(reference.GetText().view()) == kQNUniverseAccessRefused) {
      std::string text = "the universe \"" + reference.GetText().str() + "\" is refused";
      // Only a file repository can add its reason, and only when it has recorded one; others give
      // the bare refusal.
      if (auto* files = dynamic_cast<QNFileUniverseRepository*>(universes); files && !files->GetLastError().IsEmpty())
        text += ": " + files->GetLastError().str();
      return text;
    }
    if (connection.connectString.IsEmpty()) {
      std::string text = "the data access has no connection (connection id " + std::to_string(connection.id) + ")";
      if (reference.IsValid()) text += "; the universe \"" + reference.GetText().str() + "\" defines another one";
      return text;
    }
  }
  // Reached when no data access explained the failure, or when there were none at all; the status
  // code is then all that is left to report.
  return "the run failed with " + QNHostDescribeStatus(status);
}
