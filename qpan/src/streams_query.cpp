// "Query" and "SQL_Tree": the byte forms, and the two streams written and
// read back together (streams.h).
#include <utility>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "qpan/resource.h"
#include "query/query.h"
#include "stmtforge/sql_generator.h"
#include "streams.h"
#include "vaultlib/vault.h"

namespace {

// Turns a query and its generator into bytes and back, and stores the two results as a pair.
// Writing encodes both forms in memory before the storage is touched, then replaces the query
// stream and after it the tree stream, with a snapshot of the first to undo a failed second.
// Reading keeps the same order, because the generator is built over the query that the first
// stream gave. Encoders and decoders check the archive's error first, then the object's own status
// and, when loading, leftover bytes.
constexpr uint8_t kUserSqlByte = 1;
constexpr uint8_t kGeneratedSqlByte = 0;

}  // namespace

// Defined here and not in the header, which only forward-declares the query and generator:
// unique_ptr needs the complete types to destroy them.
QNQpanStoredQuery::QNQpanStoredQuery() = default;
QNQpanStoredQuery::QNQpanStoredQuery(QNQpanStoredQuery&&) noexcept = default;
QNQpanStoredQuery& QNQpanStoredQuery::operator=(QNQpanStoredQuery&&) noexcept = default;
QNQpanStoredQuery::~QNQpanStoredQuery() {
  // The generator refers to the query: it goes first.
  generator.reset();
  query.reset();
}

QNSuccess QNQpanEncodeQuery(const _QNQuery& query, std::vector<uint8_t>& out) {
  QNMemoryStream bytes;
  QNArchive ar(bytes, QNArchive::Direction::Store);
  const QNSuccess written = query.Write(ar);
  if (ar.HasError()) return ar.Status();
  if (written.IsFailure()) return written;
  out = bytes.TakeBytes();
  return QNSuccess::Ok();
}

QNSuccess QNQpanDecodeQuery(std::span<const uint8_t> bytes, _QNQuery& query) {
  QNMemoryStream in(bytes.data(), bytes.size());
  QNArchive ar(in, QNArchive::Direction::Load);
  // The fields go straight into the caller's query, so after a failure, even one from the leftover
  // check below, it may be partly filled and has to be discarded.
  const QNSuccess read = query.Read(ar);
  if (ar.HasError()) return ar.Status();
  if (read.IsFailure()) return read;
  if (ar.Remaining() != 0) return QNSuccess::Fail(kQNArchiveBadValue);
  return QNSuccess::Ok();
}

QNSuccess QNQpanEncodeSqlTree(bool userSql, const _QNSqlGenerator& generator, std::vector<uint8_t>& out) {
  QNMemoryStream bytes;
  QNArchive ar(bytes, QNArchive::Direction::Store);
  ar.WriteByte(userSql ? kUserSqlByte : kGeneratedSqlByte);
  // Without a tree the generator still writes its first fields: nothing of
  // that half form may reach the stream.
  const QNSuccess saved = generator.Save(ar);
  if (ar.HasError()) return ar.Status();
  if (saved.IsFailure()) return saved;
  out = bytes.TakeBytes();
  return QNSuccess::Ok();
}

QNSuccess QNQpanDecodeSqlTree(std::span<const uint8_t> bytes, _QNQuery* query, bool& userSql,
                              std::unique_ptr<_QNSqlGenerator>& generator) {
  QNMemoryStream in(bytes.data(), bytes.size());
  QNArchive ar(in, QNArchive::Direction::Load);
  uint8_t flag = 0;
  if (!ar.ReadByte(flag)) return ar.Status();
  auto loaded = std::make_unique<_QNSqlGenerator>(query);
  const QNSuccess status = loaded->Load(ar);
  if (ar.HasError()) return ar.Status();
  if (status.IsFailure()) return status;
  if (ar.Remaining() != 0) return QNSuccess::Fail(kQNArchiveBadValue);
  // Other values are not refused: a byte of 2 gives false just as 0 does.
  userSql = flag == kUserSqlByte;
  generator = std::move(loaded);
  return QNSuccess::Ok();
}

QNSuccess QNQpanWriteQueryStreams(QNStorage& storage, const _QNQuery& query, bool userSql,
                                  const _QNSqlGenerator& generator) {
  std::vector<uint8_t> queryBytes;
  std::vector<uint8_t> treeBytes;
  QNSuccess status = QNQpanEncodeQuery(query, queryBytes);
  if (status.IsFailure()) return status;
  status = QNQpanEncodeSqlTree(userSql, generator, treeBytes);
  if (status.IsFailure()) return status;

  // What "Query" held, to put back should "SQL_Tree" not take its bytes.
  QNQpanStreamSnapshot previousQuery;
  status = QNQpanTakeSnapshot(storage, kQNQpanQueryStreamName, previousQuery);
  if (status.IsFailure()) return status;

  status = QNQpanReplaceStream(storage, kQNQpanQueryStreamName, queryBytes);
  // The tree stream has not been touched yet, so there is nothing to put back.
  if (status.IsFailure()) return status;
  status = QNQpanReplaceStream(storage, kQNQpanTreeStreamName, treeBytes);
  if (status.IsFailure()) QNQpanRestoreSnapshot(storage, previousQuery);
  return status;
}

QNSuccess QNQpanReadQueryStreams(QNStorage& storage, const QNString& queryName, QNUniverse* universe,
                                 _QNQuery* heldQuery, QNQpanStoredQuery& out) {
  QNQpanStoredQuery read;
  std::vector<uint8_t> bytes;
  QNSuccess status = QNQpanReadStream(storage, kQNQpanQueryStreamName, bytes, read.hadQuery);
  if (status.IsFailure()) return status;
  if (read.hadQuery || heldQuery == nullptr) read.query = std::make_unique<_QNQuery>(queryName, universe);
  if (read.hadQuery) {
    status = QNQpanDecodeQuery(bytes, *read.query);
    if (status.IsFailure()) return status;
  }

  bool hadTree = false;
  // When the tree stream is missing, `bytes` still holds the query's bytes, so only `hadTree` may
  // decide whether to decode.
  status = QNQpanReadStream(storage, kQNQpanTreeStreamName, bytes, hadTree);
  if (status.IsFailure()) return status;
  if (hadTree) {
    // The held query serves only when no new one was made; the caller must then keep it alive for
    // as long as the generator.
    _QNQuery* treeQuery = read.query ? read.query.get() : heldQuery;
    status = QNQpanDecodeSqlTree(bytes, treeQuery, read.userSql, read.generator);
    if (status.IsFailure()) return status;
  }
  // The move hands over the query without changing its address, so the generator still refers to
  // the right object.
  out = std::move(read);
  return QNSuccess::Ok();
}
