// The streams a query-technique data provider keeps in its storage
// ("#DP#"+number), as byte forms and as whole-stream reads and writes:
//   - the resource's own stream (resource.h has its layout);
//   - "Query": the query's stored form (query/query.h), version 5;
//   - "SQL_Tree": one byte, 1 when the SQL was entered by hand, else 0,
//     then the generator's saved form (stmtforge/sql_generator.h).
// A stream is replaced whole or left as it was: its bytes are built in
// memory first, and a stream made for a write that then fails is removed.
// Readers take a stream whole and refuse one that is cut, carries bytes
// after its last field, or has another header.
//
// Error channel: QNSuccess; byte-form failures carry groundlib's archive
// codes (kQNArchiveWrongFormat for a foreign or older header of the own
// stream, kQNArchiveNewerVersion for a newer one), storage failures
// vaultlib's.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "pagekit/universeref.h"

class QNStorage;
class QNUniverse;
class _QNQuery;
class _QNSqlGenerator;

// What the own stream holds.
struct QNQpanOwnStreamContent {
  QNString sqlText;
  QNUniverseRef universe;
};

// ---- byte forms
QNSuccess QNQpanEncodeOwnStream(const QNQpanOwnStreamContent& content, std::vector<uint8_t>& out);
// `out` changes only on success.
QNSuccess QNQpanDecodeOwnStream(std::span<const uint8_t> bytes, QNQpanOwnStreamContent& out);

QNSuccess QNQpanEncodeQuery(const _QNQuery& query, std::vector<uint8_t>& out);
// Reads into `query`, which should be new: a query reading a stored form
// appends the stored requests to those it holds.
QNSuccess QNQpanDecodeQuery(std::span<const uint8_t> bytes, _QNQuery& query);

// Fails, and leaves `out` as it was, when the generator has no tree.
QNSuccess QNQpanEncodeSqlTree(bool userSql, const _QNSqlGenerator& generator, std::vector<uint8_t>& out);
// A new generator over `query` holding the stored tree; the user-SQL flag
// is set exactly when the stored byte is 1. Outputs change only on success.
QNSuccess QNQpanDecodeSqlTree(std::span<const uint8_t> bytes, _QNQuery* query, bool& userSql,
                              std::unique_ptr<_QNSqlGenerator>& generator);

// ---- whole streams of a storage
// Replaces the stream's contents, creating it when missing; a stream created
// here is removed again when the write fails.
QNSuccess QNQpanReplaceStream(QNStorage& storage, std::string_view name, std::span<const uint8_t> bytes);
// The stream's bytes; `present` tells a missing stream (success, no bytes)
// from one that exists (its read's status).
QNSuccess QNQpanReadStream(QNStorage& storage, std::string_view name, std::vector<uint8_t>& out, bool& present);

// What a stream held before a write, to put back when the write it belongs
// to fails as a whole.
struct QNQpanStreamSnapshot {
  QNString name;
  bool present = false;
  std::vector<uint8_t> bytes;
};
QNSuccess QNQpanTakeSnapshot(QNStorage& storage, std::string_view name, QNQpanStreamSnapshot& out);
// Gives the stream its bytes back, or removes it when it did not exist.
void QNQpanRestoreSnapshot(QNStorage& storage, const QNQpanStreamSnapshot& snapshot);

// ---- the query streams of a data provider
// Writes "Query" and "SQL_Tree" only when both byte forms could be built;
// when the second write fails the first stream gets back what it held
// before (or goes, when it was new), so the two always belong together.
QNSuccess QNQpanWriteQueryStreams(QNStorage& storage, const _QNQuery& query, bool userSql,
                                  const _QNSqlGenerator& generator);

// What the query streams of a stored provider give back.
struct QNQpanStoredQuery {
  // The stored query; when "Query" is missing, null if the caller holds a
  // query already, else an empty one on the universe.
  std::unique_ptr<_QNQuery> query;
  bool hadQuery = false;
  // The generator of the stored tree, over `query` or (when that is null)
  // the caller's; null when "SQL_Tree" is missing.
  std::unique_ptr<_QNSqlGenerator> generator;
  bool userSql = false;
  QNQpanStoredQuery();
  QNQpanStoredQuery(QNQpanStoredQuery&&) noexcept;
  QNQpanStoredQuery& operator=(QNQpanStoredQuery&&) noexcept;
  ~QNQpanStoredQuery();
};
// Reads both streams; a stored query is read into a new query named
// `queryName` on `universe` (reading into a held one would add the stored
// requests to its own). A missing stream is no failure; a stream that
// exists and does not read whole fails the read, and `out` stays as it was.
QNSuccess QNQpanReadQueryStreams(QNStorage& storage, const QNString& queryName, QNUniverse* universe,
                                 _QNQuery* heldQuery, QNQpanStoredQuery& out);
