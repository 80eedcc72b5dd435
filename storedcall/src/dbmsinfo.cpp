// The DBMS information texts of QNStoredProc: the connection's option texts
// 11 to 15, read once from an opened (not connected) connection.
#include "session.h"
#include "storedcall/storedproc.h"

QNSuccess QNStoredProc::GetDBMSInfo(int code, QNString& out) {
  if (!infoCached_) {
    QNSqnMiddleware* service = nullptr;
    if (storedcall::GetService(service).IsSuccess()) {
      QNSqnNetwork* network = nullptr;
      QNSqnConnection* connection = nullptr;
      if (service->OpenNetwork(connection_[0].view(), network).IsSuccess() &&
          service->OpenConnection(connection, connection_[2].view(), network).IsSuccess()) {
        // An option the layer cannot tell stays empty; the others are still worth keeping.
        for (int option = kQNSqnOptionDbmsName; option <= kQNSqnOptionQuoteChar; ++option)
          (void)connection->GetOption(option, dbmsInfo_[static_cast<size_t>(option - kQNSqnOptionDbmsName)]);
        infoCached_ = 1;
      }
      // Clean-up of a read-only session: its answers change nothing that was read.
      if (connection) (void)service->CloseConnection(connection);
      if (network) (void)service->CloseNetwork(network);
      (void)storedcall::ReleaseService(service);
    }
  }
  if (!infoCached_ || code < kQNSqnOptionDbmsName || code > kQNSqnOptionQuoteChar) return QNSuccess::Fail();
  out = dbmsInfo_[static_cast<size_t>(code - kQNSqnOptionDbmsName)];
  return QNSuccess::Ok();
}
