// Fuzzes the readers of the resource's own stream and of "SQL_Tree": the
// first byte chooses the stream (even: own stream, odd: "SQL_Tree"), the
// rest is its content. Nothing may crash, hang or allocate beyond the
// input's bounds; a stream that reads must write, and what it writes must
// read again and write the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "query/query.h"
#include "stmtforge/sql_generator.h"
#include "streams.h"

namespace {

void OwnStream(std::span<const uint8_t> bytes) {
  QNQpanOwnStreamContent read;
  if (QNQpanDecodeOwnStream(bytes, read).IsFailure()) return;
  std::vector<uint8_t> first;
  if (QNQpanEncodeOwnStream(read, first).IsFailure()) std::abort();
  QNQpanOwnStreamContent again;
  if (QNQpanDecodeOwnStream(first, again).IsFailure()) std::abort();
  std::vector<uint8_t> second;
  if (QNQpanEncodeOwnStream(again, second).IsFailure() || second != first) std::abort();
}

void SqlTree(std::span<const uint8_t> bytes) {
  _QNQuery query(QNString("fuzz"), nullptr);
  bool userSql = false;
  std::unique_ptr<_QNSqlGenerator> generator;
  if (QNQpanDecodeSqlTree(bytes, &query, userSql, generator).IsFailure()) return;
  std::vector<uint8_t> first;
  if (QNQpanEncodeSqlTree(userSql, *generator, first).IsFailure()) std::abort();
  bool userSqlAgain = !userSql;
  std::unique_ptr<_QNSqlGenerator> again;
  if (QNQpanDecodeSqlTree(first, &query, userSqlAgain, again).IsFailure()) std::abort();
  if (userSqlAgain != userSql) std::abort();
  std::vector<uint8_t> second;
  if (QNQpanEncodeSqlTree(userSqlAgain, *again, second).IsFailure() || second != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> stream(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    OwnStream(stream);
  } else {
    SqlTree(stream);
  }
  return 0;
}
