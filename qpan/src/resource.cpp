// QNQpanResource: construction, the connection, and Save and Load of "DPG"
// with the resource's own stream (resource.h).
#include "qpan/resource.h"

#include <algorithm>
#include <vector>

#include "streams.h"
#include "switchboard/busclient.h"
#include "universe/universe_repository.h"
#include "vaultlib/vault.h"

QN_IMPLEMENT_CLASS(QNQpanResource, QNDPResourceImpl::classRecord())

namespace {

void Wipe(QNString& text) {
  std::string& bytes = text.str();
  std::fill(bytes.begin(), bytes.end(), '\0');
  text = QNString();
}

}  // namespace

QNQpanResource::QNQpanResource() = default;

QNQpanResource::QNQpanResource(void* context, void* storage) : QNDPResourceImpl(context, storage) {}

QNQpanResource::~QNQpanResource() { Wipe(connection_.connectString); }

void QNQpanResource::SetConnection(const QNSQLConnection& connection) {
  Wipe(connection_.connectString);
  connection_ = connection;
  SetConnectString(connection.connectString);
}

void QNQpanResource::SetConnectionString(const QNString& text) {
  Wipe(connection_.connectString);
  connection_.connectString = text;
  SetConnectString(text);
}

QNSuccess QNQpanResource::Save(QNStorage* storage) {
  if (storage == nullptr) return QNSuccess::Fail();
  // The display name is refreshed from the repository; one that cannot
  // describe the universe now leaves the name it had.
  QNBusClient* provider = GetOwningProvider();
  QNUniverseRepository* repository = provider != nullptr ? provider->GetUniverseRepository() : nullptr;
  if (repository != nullptr && universeRef_.IsValid()) {
    bool ready = repository->IsInitialised() == QNTrue;
    if (!ready) ready = repository->Initialise(provider).IsSuccess();
    QNUniverseDescriptor descriptor;
    if (ready && repository->Describe(universeRef_.GetText().view(), descriptor).IsSuccess()) {
      SetUniverseName(descriptor.displayName);
    }
  }

  // "DPG" first: an own stream beside a "DPG" that was not written would
  // belong to another state of the resource.
  QNSuccess status = QNDPResourceImpl::Save(storage);
  if (status.IsFailure()) return status;
  std::vector<uint8_t> bytes;
  status = QNQpanEncodeOwnStream(QNQpanOwnStreamContent{sqlText_, universeRef_}, bytes);
  if (status.IsFailure()) return status;
  return QNQpanReplaceStream(*storage, Name().view(), bytes);
}

QNSuccess QNQpanResource::Load(QNStorage* storage) {
  if (storage == nullptr) return QNSuccess::Fail();
  // A resource whose "DPG" did not load would hold defaults, and its next
  // save would write them over the stored "DPG".
  QNSuccess status = QNDPResourceImpl::Load(storage);
  if (status.IsFailure()) return status;
  std::vector<uint8_t> bytes;
  bool present = false;
  status = QNQpanReadStream(*storage, Name().view(), bytes, present);
  if (status.IsFailure()) return status;
  if (!present) return QNSuccess::Fail(kQNVaultNotFound);
  QNQpanOwnStreamContent content;
  status = QNQpanDecodeOwnStream(bytes, content);
  if (status.IsFailure()) return status;
  sqlText_ = std::move(content.sqlText);
  universeRef_ = std::move(content.universe);
  return QNSuccess::Ok();
}
