// The query streams of the query-technique data provider: SaveQuery after
// each creation, edit or run, and their reading back when a stored provider
// opens.
#include "dataprovider/dptypemessage.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "qpan/texts.h"
#include "query/query.h"
#include "stmtforge/sql_generator.h"
#include "streams.h"
#include "universe/universe_repository.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

namespace {

constexpr const char kMessageTitle[] = "Quarnel";

// The repository of the provider's owner, initialised for the provider when
// it is not yet; null when there is none or it cannot be initialised.
QNUniverseRepository* ReadyRepository(QNDataProviderImpl& provider) {
  QNUniverseRepository* repository = provider.GetUniverseRepository();
  if (repository == nullptr) return nullptr;
  if (repository->IsInitialised() != QNTrue && repository->Initialise(&provider).IsFailure()) return nullptr;
  return repository;
}

}  // namespace

QNSuccess QNQpanDataProvider::SaveQuery(QNStorage* storage) {
  QNQpanResource* resource = GetQpanResource();
  if (storage == nullptr || resource == nullptr || query_ == nullptr || generator_ == nullptr) {
    return QNSuccess::Fail();
  }
  QNDPTypeMessage message(this, kQNQpanResourceKey);
  message.SetOpenNotice(resource);
  QNSuccess status = message.Send();
  if (status.IsFailure()) return status;

  // Both query streams or neither, then the resource: success only when
  // every part was written whole. A resource that cannot be saved takes
  // the new query streams back with it, so that what is stored stays one state.
  QNQpanStreamSnapshot previousQuery;
  QNQpanStreamSnapshot previousTree;
  status = QNQpanTakeSnapshot(*storage, kQNQpanQueryStreamName, previousQuery);
  if (status.IsSuccess()) status = QNQpanTakeSnapshot(*storage, kQNQpanTreeStreamName, previousTree);
  if (status.IsSuccess()) status = QNQpanWriteQueryStreams(*storage, *query_, userSQL_ == 1, *generator_);
  if (status.IsSuccess()) {
    message.SetSave(storage, resource);
    status = message.Send();
    if (status.IsFailure()) {
      QNQpanRestoreSnapshot(*storage, previousQuery);
      QNQpanRestoreSnapshot(*storage, previousTree);
    }
  }
  if (status.IsSuccess()) {
    // The stamp tells later runs which state of the universe this query was
    // saved against; a save that failed keeps the one of the last good save.
    QNUniverseRepository* repository = ReadyRepository(*this);
    QNUniverseDescriptor descriptor;
    if (repository != nullptr && resource->UniverseRef().IsValid() &&
        repository->Describe(resource->UniverseRef().GetText().view(), descriptor).IsSuccess()) {
      SetUniverseStamp(UniverseStampOf(descriptor));
    }
  }

  message.SetCloseNotice(resource);
  const QNSuccess closed = message.Send();
  return status.IsFailure() ? status : closed;
}

QNSuccess QNQpanDataProvider::ReadQueryStreams(QNStorage* storage) {
  QNQpanResource* resource = GetQpanResource();
  if (storage == nullptr || resource == nullptr) return QNSuccess::Fail();
  QNQpanStoredQuery stored;
  const QNSuccess status =
      QNQpanReadQueryStreams(*storage, resource->GetSourceName(), universe_, query_.get(), stored);
  if (status.IsFailure()) return status;

  if (stored.query) {
    // The generator refers to the held query: it goes first.
    generator_.reset();
    query_ = std::move(stored.query);
  }
  if (stored.generator) {
    generator_ = std::move(stored.generator);
    userSQL_ = stored.userSql ? 1 : 0;
  }
  if (stored.hadQuery && query_->GetCheckFlag() != 0 && !QNBatchMode::IsOn()) {
    (void)QNUI::Message(QNResourceFormat(kQNTextQueryObjectsDropped).view(), kMessageTitle);
  }
  return QNSuccess::Ok();
}
