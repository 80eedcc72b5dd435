// Component messages, their argument storage and the document storage table.
#include "signalkit/componentmessage.h"

#include <map>
#include <mutex>

namespace {
// Gives component messages their address and finds their storage through a process-wide table of
// document storages behind a mutex. A message's own storage wins over the table's entry for its
// argument. The table holds bare pointers, so a storage has to be unregistered before it is
// destroyed.
struct DocumentTable {
  std::mutex mutex;
  std::map<int32_t, QNStorage*> byId;
};

DocumentTable& Documents() {
  // Built on first use, so a caller running during static initialization finds it ready.
  static DocumentTable table;
  return table;
}
}  // namespace

QNComponentMessage::QNComponentMessage(QNBusClient* sender, std::string_view name, int32_t value,
                                       QNBusClient* owner)
    : QNMessage(sender, owner), name_(name), value_(value) {
  Readdress(name, 0);
}

QNStorage* QNComponentMessage::GetArgumentStorage() const {
  if (storage_ != nullptr) return storage_;
  return QNSignalDocuments::Find(argument_);
}

QNSignalArgument QNComponentMessage::GetSignalArgument() const {
  return QNSignalArgument{GetSender(), GetArgumentStorage()};
}

void QNSignalDocuments::Register(int32_t documentId, QNStorage* storage) {
  DocumentTable& t = Documents();
  std::lock_guard lock(t.mutex);
  if (storage == nullptr) {
    // Erasing an absent id has no effect, so unregistering twice is allowed.
    t.byId.erase(documentId);
  } else {
    t.byId[documentId] = storage;
  }
}

void QNSignalDocuments::Unregister(int32_t documentId) { Register(documentId, nullptr); }

QNStorage* QNSignalDocuments::Find(int32_t documentId) {
  DocumentTable& t = Documents();
  std::lock_guard lock(t.mutex);
  auto it = t.byId.find(documentId);
  // The lock covers the lookup, not the later use of the storage.
  return it == t.byId.end() ? nullptr : it->second;
}
