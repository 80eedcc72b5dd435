// Feeds arbitrary bytes to the "RDBLINK" reader: it must fail cleanly or
// read a record that writes and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "groundlib/bytestream.h"
#include "rdblink/linkrecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QNMemoryStream in(data, size);
  QNArchive ar(in, QNArchive::Direction::Load);
  QNRdbLinkRecord record;
  if (QNReadRdbLink(ar, record).IsFailure()) return 0;
  // What version 1.3 cannot hold: old streams keep the SQL text apart from
  // the statements, and enciphered texts end at their first zero byte.
  auto cut = [](QNString& t) {
    const size_t zero = t.Find('\0');
    if (zero != QNString::npos) t = t.Left(zero);
  };
  for (int i = 0; i < record.statements.Count(); ++i) cut(record.statements.At(i));
  if (!record.statements.IsEmpty()) record.sqlText = record.statements.At(0);
  cut(record.sqlText);
  QNMemoryStream out;
  QNArchive writer(out, QNArchive::Direction::Store);
  if (QNWriteRdbLink(writer, record).IsFailure()) std::abort();
  out.Rewind();
  QNArchive reader(out, QNArchive::Direction::Load);
  QNRdbLinkRecord again;
  if (QNReadRdbLink(reader, again).IsFailure() || !(again == record)) std::abort();
  return 0;
}
