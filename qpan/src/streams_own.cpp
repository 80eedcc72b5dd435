// The byte form of a query-technique resource's own stream: the format
// header, the SQL text and the universe reference (layout in resource.h).
#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "qpan/resource.h"
#include "streams.h"

namespace {

// The only version there is: an older header is as foreign as another name.
const int32_t kOwnStreamThousandths = QNVersionThousandths(kQNQpanStreamVersion);

}  // namespace

QNSuccess QNQpanEncodeOwnStream(const QNQpanOwnStreamContent& content, std::vector<uint8_t>& out) {
  QNMemoryStream bytes;
  QNArchive ar(bytes, QNArchive::Direction::Store);
  ar.WriteHeader(QNFormatHeader{QNString(kQNQpanStreamVersionText), QNString(kQNQpanStreamFormatName),
                                kQNQpanStreamVersion});
  ar.WriteString(content.sqlText.view());
  const QNSuccess written = content.universe.Write(ar);
  if (ar.HasError()) return ar.Status();
  if (written.IsFailure()) return written;
  out = bytes.TakeBytes();
  return QNSuccess::Ok();
}

QNSuccess QNQpanDecodeOwnStream(std::span<const uint8_t> bytes, QNQpanOwnStreamContent& out) {
  QNMemoryStream in(bytes.data(), bytes.size());
  QNArchive ar(in, QNArchive::Direction::Load);
  QNFormatHeader header;
  QNSuccess status = ar.ReadHeader(kQNQpanStreamFormatName, kQNQpanStreamVersion, header);
  if (status.IsFailure()) return status;
  if (header.Thousandths() != kOwnStreamThousandths) return QNSuccess::Fail(kQNArchiveWrongFormat);

  QNQpanOwnStreamContent read;
  ar.ReadString(read.sqlText);
  status = read.universe.Read(ar);
  if (ar.HasError()) return ar.Status();
  if (status.IsFailure()) return status;
  // Version 1.0 ends with the reference: anything after it is not this form.
  if (ar.Remaining() != 0) return QNSuccess::Fail(kQNArchiveBadValue);
  out = std::move(read);
  return QNSuccess::Ok();
}
