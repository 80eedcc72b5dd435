/*
 * Reads one long value out of a parent storage: the sub-storage's stream is copied whole into
 * memory, both are closed, and only then is the copy parsed as two longs and a byte block. The
 * caller's string changes only when every step succeeds.
 */
#include "long_value_blob.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "vaultlib/vault.h"

namespace {

constexpr char kBlobStream[] = "BLOB";

}  // namespace

QNHostLongValueRead QNHostReadLongValue(QNStorage& parent, std::string_view name, std::string& out) {
  std::shared_ptr<QNStorage> holder;
  if (parent.OpenStorage(name, holder).IsFailure()) return QNHostLongValueRead::Absent;
  std::shared_ptr<QNStream> stream;
  std::vector<uint8_t> bytes;
  const bool read = holder->OpenStream(kBlobStream, stream).IsSuccess() && stream->ReadAll(bytes).IsSuccess();
  if (stream) (void)holder->CloseStream(stream);  // nothing is pending on a stream only read
  (void)parent.CloseStorage(holder);               // likewise
  if (!read) return QNHostLongValueRead::Unreadable;
  QNMemoryStream in(std::move(bytes));
  QNArchive ar(in, QNArchive::Direction::Load);
  int32_t length = 0, type = 0;
  std::vector<uint8_t> block;
  // Length and type are read to reach the block; the result's size comes from the block alone.
  if (!(ar.ReadLong(length) && ar.ReadLong(type) && ar.ReadBlock(block))) return QNHostLongValueRead::Unreadable;
  out.assign(block.begin(), block.end());
  return QNHostLongValueRead::Read;
}
