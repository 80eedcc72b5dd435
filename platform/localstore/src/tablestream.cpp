// Writing and reading the binary form of a table (layout in tablestream.h).
#include "localstore/tablestream.h"

#include <bit>
#include <cstring>

namespace {
// Turns a table into an archive stream and back. The writer puts out the name, the three counts
// and the sort keys, then for each column its properties, cell states and value storage; the
// reader must take the same fields in the same order. Values go out as raw little-endian arrays
// through WriteRaw and ReadRaw, so the element sizes are part of the format. The reader fills
// column storage directly, checks each column for consistency, and hands the table over only once
// the row counts agree.
static_assert(sizeof(double) == 8 && sizeof(int64_t) == 8);

// Writes the elements without a count, so the reader must know it from elsewhere. A little-endian
// host writes the vector in one block; others reverse the bytes of each element first, which gives
// the same stream.
template <typename T>
void WriteRaw(QNArchive& ar, const std::vector<T>& v) {
  if constexpr (std::endian::native == std::endian::little) {
    ar.WriteBytes(v.data(), v.size() * sizeof(T));
  } else {
    for (const T& x : v) {
      uint8_t b[sizeof(T)];
      std::memcpy(b, &x, sizeof(T));
      for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
      ar.WriteBytes(b, sizeof(T));
    }
  }
}

template <typename T>
bool ReadRaw(QNArchive& ar, std::vector<T>& v, size_t n) {
  // The count is checked against the archive before the resize, so a damaged count is refused
  // before memory is taken for it.
  if (!ar.CheckCount(n, sizeof(T))) return false;
  v.resize(n);
  if (!ar.ReadBytes(v.data(), n * sizeof(T))) return false;
  if constexpr (std::endian::native != std::endian::little) {
    for (T& x : v) {
      uint8_t b[sizeof(T)];
      std::memcpy(b, &x, sizeof(T));
      for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
      std::memcpy(&x, b, sizeof(T));
    }
  }
  return true;
}

// These bits are part of the stored form, so changing one would misread tables already written. An
// active, hidden column stores 4 + 8 = 12.
constexpr int32_t kFlagExcluded = 1, kFlagDocumentDefined = 2, kFlagActive = 4, kFlagHidden = 8;
}  // namespace

void QNLSWriteTable(QNArchive& ar, const QNLSTable& table) {
  ar.WriteString(table.Name());
  ar.WriteULong(static_cast<uint32_t>(table.RowCount()));
  ar.WriteULong(static_cast<uint32_t>(table.ColumnCount()));
  ar.WriteULong(static_cast<uint32_t>(table.SortKeys().size()));
  for (const QNLSSortKey& k : table.SortKeys()) {
    ar.WriteByte(static_cast<uint8_t>(k.order));
    ar.WriteString(k.column);
  }
  for (size_t c = 0; c < table.ColumnCount(); ++c) {
    const QNLSColumn& col = *table.Column(c);
    ar.WriteString(col.Name());
    ar.WriteLong(col.Type());
    ar.WriteLong((col.excluded ? kFlagExcluded : 0) | (col.documentDefined ? kFlagDocumentDefined : 0) |
                 (col.active ? kFlagActive : 0) | (col.hidden ? kFlagHidden : 0));
    ar.WriteLong(col.kind);
    ar.WriteLong(col.number);
    ar.WriteString(col.formula);
    ar.WriteBytes(col.RawStates().data(), col.RawStates().size());
    // The storage kind is not written; the reader gets it from the column type, which therefore
    // has to come before the values.
    switch (col.StorageKind()) {
      case QNLSColumn::Storage::Integer: WriteRaw(ar, col.RawIntegers()); break;
      case QNLSColumn::Storage::Number: WriteRaw(ar, col.RawNumbers()); break;
      case QNLSColumn::Storage::Text:
        // Text needs its own length, because the row count gives only the number of end offsets,
        // not the number of bytes.
        WriteRaw(ar, col.RawTextEnds());
        ar.WriteULong(static_cast<uint32_t>(col.RawText().size()));
        ar.WriteBytes(col.RawText().data(), col.RawText().size());
        break;
    }
  }
}

QNSuccess QNLSReadTable(QNArchive& ar, std::unique_ptr<QNLSTable>& out) {
  // Cleared first and set only at the end, so the caller holds no table after a failure.
  out.reset();
  auto table = std::make_unique<QNLSTable>();
  QNString name;
  uint32_t rows = 0, columns = 0, keys = 0;
  ar.ReadString(name);
  ar.ReadCount(rows, 1);  // each row takes at least its state byte
  // The second argument is the least size of one column: six 4-byte fields, counting the lengths
  // of its two strings.
  ar.ReadCount(columns, 4 + 4 + 4 + 4 + 4 + 4);
  ar.ReadCount(keys, 1 + 4);
  if (ar.HasError()) return ar.Status();
  table->SetName(name);
  for (uint32_t k = 0; k < keys && !ar.HasError(); ++k) {
    uint8_t order = 0;
    QNString col;
    ar.ReadByte(order);
    ar.ReadString(col);
    if (order != 'A' && order != 'D') ar.SetError(kQNArchiveBadValue);
    table->AddSortKey(static_cast<char>(order), col);
  }
  for (uint32_t c = 0; c < columns && !ar.HasError(); ++c) {
    QNString colName, formula;
    int32_t type = 0, flags = 0, kind = 0, number = 0;
    ar.ReadString(colName);
    ar.ReadLong(type);
    ar.ReadLong(flags);
    ar.ReadLong(kind);
    ar.ReadLong(number);
    ar.ReadString(formula);
    if (ar.HasError()) break;
    QNLSColumn* col = nullptr;
    // The new table has no rows yet, so AddColumn appends no null cells and the arrays are sized
    // by ReadRaw below. A repeated column name fails here and makes the stream invalid.
    if (!QNLSIsColumnType(type) || table->AddColumn(colName, type, &col).IsFailure()) {
      ar.SetError(kQNArchiveBadValue);
      break;
    }
    col->excluded = flags & kFlagExcluded;
    col->documentDefined = flags & kFlagDocumentDefined;
    col->active = flags & kFlagActive;
    col->hidden = flags & kFlagHidden;
    col->kind = kind;
    col->number = number;
    col->formula = formula;
    if (!ReadRaw(ar, col->RawStates(), rows)) break;
    bool ok = true;
    switch (col->StorageKind()) {
      case QNLSColumn::Storage::Integer: ok = ReadRaw(ar, col->RawIntegers(), rows); break;
      case QNLSColumn::Storage::Number: ok = ReadRaw(ar, col->RawNumbers(), rows); break;
      case QNLSColumn::Storage::Text: {
        uint32_t len = 0;
        ok = ReadRaw(ar, col->RawTextEnds(), rows) && ar.ReadCount(len, 1);
        if (ok) {
          col->RawText().resize(len);
          ok = ar.ReadBytes(col->RawText().data(), len);
        }
        break;
      }
    }
    if (!ok) break;
    // The cell arrays came straight from the stream, past the Append methods, so their agreement
    // has to be checked here. The error also ends the loop.
    if (!col->IsConsistent()) ar.SetError(kQNArchiveBadValue);
  }
  if (ar.HasError()) return ar.Status();
  // The row count is still that of the empty table until SyncRowCount takes it from the columns;
  // it must then equal the count in the header.
  if (table->SyncRowCount().IsFailure() || (columns > 0 && table->RowCount() != rows)) {
    ar.SetError(kQNArchiveBadValue);
    return ar.Status();
  }
  out = std::move(table);
  return QNSuccess::Ok();
}
