// The service object: opens and closes network layers, connections and
// cursors, and keeps every object it made so that nothing outlives it and a
// foreign or already closed pointer is refused rather than used.
#include <algorithm>

#include "objects.h"

// Owns every network, connection and cursor in three lists and hands out plain pointers to them.
// They are opened in that order and closed in reverse: a connection counts its cursors and a
// network its connections, and closing is refused while the count is above zero. A pointer passed
// in is first looked up by address, without being dereferenced, and only the entry found is used.
// Each open or close call clears the shared diagnostics first, so the errors read afterwards
// belong to the latest such call.
struct QNSqnService::State {
  QNSqnDiagnostics diagnostics;
  std::vector<std::unique_ptr<QNSqnNetworkImpl>> networks;
  std::vector<std::unique_ptr<QNSqnConnectionImpl>> connections;
  std::vector<std::unique_ptr<QNSqnCursorImpl>> cursors;

  template <typename T, typename P>
  static T* Find(std::vector<std::unique_ptr<T>>& list, P* p) {
    for (auto& item : list)
      if (item.get() == p) return item.get();
    return nullptr;
  }
  template <typename T>
  static void Drop(std::vector<std::unique_ptr<T>>& list, T* p) {
    // Erasing the entry destroys the object, so p must not be used after this call.
    list.erase(std::remove_if(list.begin(), list.end(), [p](auto& item) { return item.get() == p; }),
               list.end());
  }
};

// The records only answer class questions (FromObject): service objects are
// never stored nor created by name, so the records are not registered.
const QNClassRecord& QNSqnMiddleware::classRecord() {
  static const QNClassRecord record{"QNSqnMiddleware", sizeof(QNSqnMiddleware), nullptr,
                                    &QNObject::classQNObject};
  return record;
}

const QNClassRecord& QNSqnService::classRecord() {
  // The parent record links the service to QNSqnMiddleware, so that FromObject accepts a service
  // object as well.
  static const QNClassRecord record{"QNSqnService", sizeof(QNSqnService), nullptr,
                                    &QNSqnMiddleware::classRecord()};
  return record;
}

// The class check has to come before the cast, since static_cast does not test the object's real
// type; null and objects of other classes give null.
QNSqnMiddleware* QNSqnMiddleware::FromObject(QNObject* object) {
  if (!object || !object->IsKindOf(&classRecord())) return nullptr;
  return static_cast<QNSqnMiddleware*>(object);
}

QNSqnService::QNSqnService() : state_(std::make_unique<State>()) {}

QNSqnService::~QNSqnService() {
  // Cursors first: they run on their connections, which run on networks.
  state_->cursors.clear();
  state_->connections.clear();
  state_->networks.clear();
}

QNSuccess QNSqnService::OpenNetwork(std::string_view layer, QNSqnNetwork*& out) {
  // Cleared before anything can fail, so a refused call leaves the caller with null rather than an
  // old pointer.
  out = nullptr;
  state_->diagnostics.Clear();
  const QNString name(layer);
  QNSqnLayerKind kind;
  if (name.EqualsNoCase("SQLite")) kind = QNSqnLayerKind::Sqlite;
  else if (name.EqualsNoCase("PostgreSQL")) kind = QNSqnLayerKind::Postgres;
  else if (name.EqualsNoCase("ODBC")) kind = QNSqnLayerKind::Odbc;
  else if (name.EqualsNoCase("Scripted")) kind = QNSqnLayerKind::Scripted;
  else
    return state_->diagnostics.Error(
        QNString::Format("the network layer \"%b\" is not available (SQLite, PostgreSQL, ODBC, Scripted)", name).view(),
        "IM002");
  state_->networks.push_back(std::make_unique<QNSqnNetworkImpl>(name, kind));
  // The list holds owning pointers, so this address stays valid when the list grows and its
  // entries move.
  out = state_->networks.back().get();
  return QNSuccess::Ok();
}

QNSuccess QNSqnService::OpenConnection(QNSqnConnection*& out, std::string_view connect, QNSqnNetwork* network) {
  out = nullptr;
  state_->diagnostics.Clear();
  QNSqnNetworkImpl* n = State::Find(state_->networks, network);
  if (!n) return state_->diagnostics.Error("unknown network handle", "HY009");
  state_->connections.push_back(std::make_unique<QNSqnConnectionImpl>(*n, connect));
  // Counted only once the connection is stored; if making it throws, the network is not left with
  // a count that nothing would take back.
  ++n->connections;
  out = state_->connections.back().get();
  return QNSuccess::Ok();
}

QNSuccess QNSqnService::OpenCursor(QNSqnCursor*& out, QNSqnConnection* connection) {
  out = nullptr;
  state_->diagnostics.Clear();
  QNSqnConnectionImpl* c = State::Find(state_->connections, connection);
  if (!c) return state_->diagnostics.Error("unknown connection", "HY009");
  state_->cursors.push_back(std::make_unique<QNSqnCursorImpl>(*c));
  ++c->cursors;
  out = state_->cursors.back().get();
  return QNSuccess::Ok();
}

QNSuccess QNSqnService::CloseCursor(QNSqnCursor* cursor) {
  state_->diagnostics.Clear();
  QNSqnCursorImpl* c = State::Find(state_->cursors, cursor);
  if (!c) return state_->diagnostics.Error("unknown cursor", "HY009");
  // The count is lowered through the cursor itself, so this must happen before Drop destroys it.
  --c->Connection().cursors;
  State::Drop(state_->cursors, c);
  return QNSuccess::Ok();
}

QNSuccess QNSqnService::CloseConnection(QNSqnConnection* connection) {
  state_->diagnostics.Clear();
  QNSqnConnectionImpl* c = State::Find(state_->connections, connection);
  if (!c) return state_->diagnostics.Error("unknown connection", "HY009");
  // The connection's cursors refer to it, so it cannot go while one is open; the caller closes
  // them and tries again.
  if (c->cursors > 0) return state_->diagnostics.Error("cursors are still open on the connection", "HY010");
  --c->Network().connections;
  State::Drop(state_->connections, c);  // disconnects when still connected
  return QNSuccess::Ok();
}

QNSuccess QNSqnService::CloseNetwork(QNSqnNetwork* network) {
  state_->diagnostics.Clear();
  QNSqnNetworkImpl* n = State::Find(state_->networks, network);
  if (!n) return state_->diagnostics.Error("unknown network handle", "HY009");
  if (n->connections > 0) return state_->diagnostics.Error("connections are still open on the network", "HY010");
  State::Drop(state_->networks, n);
  return QNSuccess::Ok();
}

// Takes a record out of the diagnostics and, unlike the other calls, does not clear them first, so
// that repeated calls can read several errors.
QNSuccess QNSqnService::GetError(QNString& message, QNString& state, int32_t& native) {
  return state_->diagnostics.Pop(message, state, native);
}
