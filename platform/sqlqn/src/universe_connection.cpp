// A middleware connection opened from a universe's parameters.
#include "sqlqn/universe_connection.h"

#include <string>

#include "universe/parameters.h"

// Builds a service, network, connection and cursor from a universe's parameters and holds them as
// one unit. Opening always closes the previous set first, and a failure at any step closes what
// was made so far. Error text is gathered into one string that outlives the closing, so it can
// still be read after a failed open.
QNSqnUniverseConnection::QNSqnUniverseConnection() = default;

QNSqnUniverseConnection::~QNSqnUniverseConnection() { Close(); }

void QNSqnUniverseConnection::Close() {
  if (!service_) return;
  // Children go before their parents, because the service refuses to close a connection with open
  // cursors or a network with open connections.
  if (cursor_ != nullptr) {
    (void)cursor_->Close();
    (void)service_->CloseCursor(cursor_);
  }
  if (connection_ != nullptr) {
    (void)connection_->Disconnect();
    (void)service_->CloseConnection(connection_);
  }
  if (network_ != nullptr) (void)service_->CloseNetwork(network_);
  cursor_ = nullptr;
  connection_ = nullptr;
  network_ = nullptr;
  // Destroying the service also destroys any object it still holds, so the pointers above are
  // cleared first.
  service_.reset();
  lost_ = false;
}

QNSuccess QNSqnUniverseConnection::Open(const QNParameters& parameters) {
  Close();
  lastError_ = QNString();
  const QNString layer = parameters.GetNetworkLayer();
  if (layer.IsEmpty()) {
    lastError_ = QNString("the universe names no network layer for its connection");
    return QNSuccess::Fail(kQNSqnError);
  }
  service_ = std::make_unique<QNSqnService>();
  if (service_->OpenNetwork(layer.view(), network_).IsFailure()) {
    lastError_ = QNString("unknown network layer \"" + layer.str() + "\"");
    network_ = nullptr;
    Close();
    return QNSuccess::Fail(kQNSqnError);
  }
  QNSuccess s = service_->OpenConnection(connection_, parameters.GetConnectString().view(), network_);
  if (s.IsSuccess()) s = connection_->SetExtraOptions(parameters.GetExtraText().view());
  if (s.IsSuccess()) {
    const std::string user = parameters.GetUserName().str();
    const std::string password = parameters.GetPassword().str();
    // A password without a user name is ignored; with both, the login is the two joined by a
    // slash.
    if (!user.empty()) connection_->SetLogin(password.empty() ? user : user + "/" + password);
    s = connection_->Connect();
  }
  if (s.IsFailure()) {
    // The messages are read from the connection, so they must be taken before Close destroys it.
    TakeConnectionErrors("cannot connect to the universe's database");
    Close();
    return QNSuccess::Fail(kQNSqnError);
  }
  if (service_->OpenCursor(cursor_, connection_).IsFailure() || cursor_->Start().IsFailure()) {
    lastError_ = QNString("cannot open a cursor on the universe's connection");
    cursor_ = nullptr;
    Close();
    return QNSuccess::Fail(kQNSqnError);
  }
  return QNSuccess::Ok();
}

void QNSqnUniverseConnection::TakeCursorErrors() {
  std::string all;
  QNString message, state;
  int32_t native = 0;
  // Reads until no record is left, one message per line. A single lost-connection code among them
  // sets lost_, which stays set until Close.
  while (cursor_ != nullptr && cursor_->GetError(message, state, native).IsSuccess()) {
    if (!all.empty()) all += "\n";
    all += message.str();
    if (native == kQNSqnLostConnection) lost_ = true;
  }
  lastError_ = QNString(all.empty() ? std::string("the database gave no message") : all);
}

void QNSqnUniverseConnection::TakeConnectionErrors(std::string_view context) {
  std::string all(context);
  QNString message, state;
  int32_t native = 0;
  while (connection_ != nullptr && connection_->GetError(message, state, native).IsSuccess())
    all += "\n" + message.str();
  lastError_ = QNString(all);
}
