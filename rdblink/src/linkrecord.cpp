// Reading and writing the "RDBLINK" stream (layout in rdblink/linkrecord.h).
#include "rdblink/linkrecord.h"

#include <memory>

#include "groundlib/cipher.h"
#include "linkrecord_save.h"
#include "vaultlib/vault.h"

namespace {

constexpr int32_t kV11 = 1100;
constexpr int32_t kV12 = 1200;
constexpr int32_t kV13 = 1300;

// The least bytes an item of a list takes, for checking counts read from a stream.
constexpr size_t kStringBytes = 4;
constexpr size_t kEntryBytes = 3 * kStringBytes;

}  // namespace

void QNWriteEnciphered(QNArchive& ar, std::string_view text) {
  const std::vector<uint8_t> coded = QNCipher::Encode(text);
  ar.WriteBlock(coded);
}

bool QNReadEnciphered(QNArchive& ar, QNString& text) {
  std::vector<uint8_t> coded;
  if (!ar.ReadBlock(coded)) return false;
  QNString plain;
  if (QNCipher::Decode(coded, plain).IsFailure()) {
    ar.SetError(kQNArchiveBadValue);
    return false;
  }
  // The stored text ends at its terminating zero, when it has one.
  const size_t zero = plain.Find('\0');
  text = zero == QNString::npos ? plain : plain.Left(zero);
  return true;
}

void QNWriteStringList(QNArchive& ar, const QNStringList& list) {
  ar.WriteLong(list.Count());
  for (const QNString& s : list) ar.WriteString(s.view());
}

bool QNReadStringList(QNArchive& ar, QNStringList& list) {
  uint32_t n = 0;
  if (!ar.ReadCount(n, kStringBytes)) return false;
  QNStringList read;
  for (uint32_t i = 0; i < n; ++i) {
    QNString s;
    if (!ar.ReadString(s)) return false;
    read.Append(std::move(s));
  }
  list = std::move(read);
  return true;
}

QNSuccess QNWriteRdbLink(QNArchive& ar, const QNRdbLinkRecord& r) {
  ar.WriteHeader({QNString(kQNRdbLinkVersionText), QNString(kQNRdbLinkFormatName), kQNRdbLinkVersion});
  QNWriteStringList(ar, r.resultNames);
  ar.WriteString(r.name.view());
  ar.WriteShort(r.connectionId);
  ar.WriteString({});  // the plain SQL of old versions; the SQL now travels enciphered
  ar.WriteString(r.firstText.view());
  ar.WriteString(r.secondText.view());
  ar.WriteLong(static_cast<int32_t>(r.entries.size()));
  for (const QNRdbLinkEntry& e : r.entries) {
    ar.WriteString(e.first.view());
    ar.WriteString(e.second.view());
    ar.WriteString(e.third.view());
  }
  ar.WriteLong(r.splitMode);
  ar.WriteLong(r.statements.Count());
  if (r.statements.IsEmpty()) {
    QNWriteEnciphered(ar, r.sqlText.view());
  } else {
    for (const QNString& s : r.statements) QNWriteEnciphered(ar, s.view());
  }
  if (QNSuccess s = r.universe.Write(ar); s.IsFailure()) return s;
  ar.WriteLong(r.longTextLimit);
  ar.WriteLong(r.configured);
  QNWriteStringList(ar, r.storedColumnNames);
  ar.WriteLong(r.driverOption);
  ar.WriteLong(r.ignoreStoredNames);
  return ar.Status();
}

QNSuccess QNReadRdbLink(QNArchive& ar, QNRdbLinkRecord& out) {
  QNFormatHeader header;
  QNSuccess s = ar.ReadHeader(kQNRdbLinkFormatName, kQNRdbLinkVersion, header);
  if (s.IsFailure()) return s;
  const int32_t version = header.Thousandths();

  QNRdbLinkRecord r;
  r.version = version;
  if (!QNReadStringList(ar, r.resultNames)) return ar.Status();
  ar.ReadString(r.name);
  ar.ReadShort(r.connectionId);
  ar.ReadString(r.sqlText);
  ar.ReadString(r.firstText);
  ar.ReadString(r.secondText);
  uint32_t entries = 0;
  if (!ar.ReadCount(entries, kEntryBytes)) return ar.Status();
  for (uint32_t i = 0; i < entries; ++i) {
    QNRdbLinkEntry e;
    ar.ReadString(e.first);
    ar.ReadString(e.second);
    if (!ar.ReadString(e.third)) return ar.Status();
    r.entries.push_back(std::move(e));
  }
  ar.ReadLong(r.splitMode);
  if (version >= kV12) {
    // Every block takes at least its 4-byte length.
    uint32_t n = 0;
    if (!ar.ReadCount(n, 4)) return ar.Status();
    if (n == 0) {
      if (!QNReadEnciphered(ar, r.sqlText)) return ar.Status();
    } else {
      for (uint32_t i = 0; i < n; ++i) {
        QNString statement;
        if (!QNReadEnciphered(ar, statement)) return ar.Status();
        r.statements.Append(std::move(statement));
      }
      r.sqlText = r.statements.At(0);
    }
  } else {
    if (!QNReadStringList(ar, r.statements)) return ar.Status();
    r.ignoreStoredNames = 1;
  }
  s = r.universe.Read(ar);
  if (s.IsFailure()) return ar.HasError() ? ar.Status() : s;
  ar.ReadLong(r.longTextLimit);
  ar.ReadLong(r.configured);
  if (version >= kV11) {
    if (!QNReadStringList(ar, r.storedColumnNames)) return ar.Status();
    ar.ReadLong(r.driverOption);
  }
  if (version >= kV13) ar.ReadLong(r.ignoreStoredNames);
  if (ar.HasError()) return ar.Status();
  r.version = kV13;  // once read, the record is a current one
  out = std::move(r);
  return QNSuccess::Ok();
}

QNSuccess QNSaveRdbLinkThrough(QNStorage& storage, const QNRdbLinkRecord& record, QNMemoryStream& scratch) {
  {
    QNArchive ar(scratch, QNArchive::Direction::Store);
    QNSuccess s = QNWriteRdbLink(ar, record);
    if (s.IsFailure()) return s;
  }
  std::shared_ptr<QNStream> stream;
  bool created = false;
  QNSuccess s = storage.OpenOrCreateStream(kQNRdbLinkStreamName, stream, &created);
  if (s.IsFailure()) return s;
  // The replacement is whole or nothing; a refused one (the document's size
  // limit) leaves the previous contents.
  s = stream->ReplaceContents(scratch.Bytes());
  const QNSuccess closed = stream->Close();
  if (s.IsFailure() && created) {
    // An empty stream made here would read back as a cut record instead of a
    // missing one; the failure being answered is the write's, not this one's.
    (void)storage.DestroyStream(kQNRdbLinkStreamName);
  }
  return s.IsFailure() ? s : closed;
}

QNSuccess QNSaveRdbLink(QNStorage& storage, const QNRdbLinkRecord& record) {
  QNMemoryStream scratch;
  return QNSaveRdbLinkThrough(storage, record, scratch);
}

QNSuccess QNLoadRdbLink(QNStorage& storage, QNRdbLinkRecord& out) {
  std::shared_ptr<QNStream> stream;
  QNSuccess s = storage.OpenStream(kQNRdbLinkStreamName, stream);
  if (s.IsFailure()) return s;
  std::vector<uint8_t> bytes;
  s = stream->ReadAll(bytes);
  // Closing a read handle commits nothing; only a handle already closed could
  // refuse, and this one was just opened.
  (void)stream->Close();
  if (s.IsFailure()) return s;
  QNMemoryStream in(std::move(bytes));
  QNArchive ar(in, QNArchive::Direction::Load);
  return QNReadRdbLink(ar, out);
}
