// The test-only writer of old "RDBLINK" versions.
#include "oldversions.h"

#include "groundlib/bytestream.h"

// Stores the record's fields through an archive into memory in one fixed order and returns the
// bytes; the version, in thousandths, selects the header text, the form of the SQL and whether the
// last two fields follow.
std::vector<uint8_t> QNTestWriteOldRdbLink(const QNRdbLinkRecord& r, double version) {
  const int32_t v = QNVersionThousandths(version);
  QNMemoryStream bytes;
  QNArchive ar(bytes, QNArchive::Direction::Store);
  // 1200 gives "V1.2": 1200 / 1000 is 1 and 200 / 100 is 2.
  const QNString text = QNString::Format("V%d.%d", v / 1000, v % 1000 / 100);
  ar.WriteHeader({text, "RDBLINK Format " + text, version});
  QNWriteStringList(ar, r.resultNames);
  ar.WriteString(r.name.view());
  ar.WriteShort(r.connectionId);
  // From 1200 on an empty string holds this place, so the fields after it keep their positions.
  ar.WriteString(v < 1200 ? r.sqlText.view() : std::string_view{});
  ar.WriteString(r.firstText.view());
  ar.WriteString(r.secondText.view());
  ar.WriteLong(static_cast<int32_t>(r.entries.size()));
  for (const QNRdbLinkEntry& e : r.entries) {
    ar.WriteString(e.first.view());
    ar.WriteString(e.second.view());
    ar.WriteString(e.third.view());
  }
  ar.WriteLong(r.splitMode);
  if (v >= 1200) {
    ar.WriteLong(r.statements.Count());
    // A count of 0 is still followed by one string, the SQL text; with statements present, sqlText
    // is not written at all.
    if (r.statements.IsEmpty()) QNWriteEnciphered(ar, r.sqlText.view());
    for (const QNString& s : r.statements) QNWriteEnciphered(ar, s.view());
  } else {
    QNWriteStringList(ar, r.statements);
  }
  (void)r.universe.Write(ar);
  ar.WriteLong(r.longTextLimit);
  ar.WriteLong(r.configured);
  if (v >= 1100) {
    QNWriteStringList(ar, r.storedColumnNames);
    ar.WriteLong(r.driverOption);
  }
  return bytes.TakeBytes();
}
