// The "LDB" bus service: create, load, save and delete of local databases.
#include "ldb_store/service.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "bus/codes.h"
#include "ldb_store/document.h"
#include "signalkit/componentmessage.h"
#include "switchboard/switchboard.h"

namespace {
// Answers the bus messages that create, load, save and delete local databases. Handle builds a
// document, returns its raw pointer as the message result and moves ownership into the list behind
// Documents(). Later save and delete messages name a document by that pointer, which is matched
// against the list. Unregistering the service empties the list.
struct Held {
  std::unique_ptr<QNLDBDocument> doc;
  QNBusClient* sender;
};

std::vector<Held>& Documents() {
  static std::vector<Held> docs;
  return docs;
}

// Only addresses are compared and the object is never dereferenced, so a pointer to a deleted
// document can be passed in; it gives null unless a held document has that address.
QNLDBDocument* Known(QNObject* object) {
  for (Held& h : Documents())
    if (h.doc.get() == object) return h.doc.get();
  return nullptr;
}

void Handle(QNSuccess& result, QNMessage& message) {
  auto* request = dynamic_cast<QNComponentMessage*>(&message);
  QNStorage* storage = request ? request->GetArgumentStorage() : nullptr;
  switch (message.GetCode()) {
    case kQNMsgCreate:
    case kQNMsgLoad: {
      auto doc = std::make_unique<QNLDBDocument>();
      if (message.GetCode() == kQNMsgLoad) {
        if (!storage) { result = QNSuccess::Fail(kQNLDBBadArgument); return; }
        result = doc->LoadFromStorage(storage);
        // Returning here destroys the new document, so a failed load leaves no entry in the list.
        if (result.IsFailure()) return;
      } else {
        doc->SetStorage(storage);
        result = QNSuccess::Ok();
      }
      // The result must be set before the move below empties doc; the document's address does not
      // change with its owner.
      message.SetResult(doc.get());
      Documents().push_back({std::move(doc), message.GetSender()});
      return;
    }
    case kQNMsgSave: {
      QNLDBDocument* doc = Known(message.GetObject());
      if (!doc) { result = QNSuccess::Fail(kQNLDBNotFound); return; }
      // A storage in the message takes precedence over the one the document remembers.
      QNStorage* target = storage ? storage : doc->GetStorage();
      result = target ? doc->SaveToStorage(target) : QNSuccess::Fail(kQNLDBBadArgument);
      return;
    }
    case kQNMsgDelete: {
      auto& docs = Documents();
      const size_t before = docs.size();
      if (QNObject* object = message.GetObject()) {
        std::erase_if(docs, [&](const Held& h) { return h.doc.get() == object; });
      } else {
        // Without an object, all documents of this sender go: with three held and two of them the
        // sender's, the size drops from 3 to 1 and the answer is Ok.
        std::erase_if(docs, [&](const Held& h) { return h.sender == message.GetSender(); });
      }
      result = docs.size() < before ? QNSuccess::Ok() : QNSuccess::Fail(kQNLDBNotFound);
      return;
    }
    default:
      result = QNSuccess::Fail(kQNLDBBadArgument);
      return;
  }
}
}  // namespace

QNSuccess QNRegisterLDBService(QNSwitchboard* bus) {
  QNSwitchboard& b = bus ? *bus : QNSwitchboard::Instance();
  return b.RegisterService(kQNServiceLocalDatabase, Handle);
}

void QNUnregisterLDBService(QNSwitchboard* bus) {
  QNSwitchboard& b = bus ? *bus : QNSwitchboard::Instance();
  b.UnregisterService(kQNServiceLocalDatabase);
  // Pointers handed out as message results are invalid from here on.
  Documents().clear();
}

size_t QNLDBServiceDocumentCount() { return Documents().size(); }

extern "C" int32_t QNLDBRegisterServiceEntry() { return QNRegisterLDBService().Raw(); }
