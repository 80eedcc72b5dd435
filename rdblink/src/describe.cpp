// Column description, binding, conversion and packet fetching of the RDBMS
// data access, and the long values read row by row into "<column>#<row>"
// sub-storages of the data access's storage, each holding a "BLOB" stream:
//
//   | # | field        | form                          |
//   |---|--------------|-------------------------------|
//   | 1 | total length | long: bytes of the value      |
//   | 2 | type         | long: the column's ODBC type  |
//   | 3 | value        | block: the value's bytes      |
//
// A sub-storage is named after the owner's result column and the row's
// number within its own result set (from 1), shortened where the container
// would refuse the name (rdblink/longvaluename.h). Rows fetched past the row
// limit, which are never stored, write none. A run writes them under staging
// names; they replace the result set's old ones only when the run's result
// stays with the owner (longvalues.cpp).
#include <algorithm>
#include <cstring>
#include <memory>

#include "columns.h"
#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "polling.h"
#include "rdblink/longvaluename.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"
#include "vaultlib/vault.h"

namespace {

constexpr int32_t kChunkBytes = 1024;
constexpr char kBlobStream[] = "BLOB";

}  // namespace

QNSuccess QNSQLDataAccessImpl::DescribeColumns() {
  QNString perPacket;
  uint32_t packet = 1;
  if (connection_->GetInfo(kQNSqnInfoRowsPerFetch, perPacket).IsSuccess()) {
    int32_t n = 0;
    if (perPacket.ToInt(n) && n > 0) packet = static_cast<uint32_t>(n);
  }
  SetDriverPacketSize(packet);
  int16_t count = 0;
  QNSuccess s = cursor_->GetColumnCount(count);
  if (s.IsFailure()) return FormatError(s);
  columns_.clear();
  singleRow_ = false;
  for (int p = 1; p <= count; ++p) {
    rdblink::ColumnDesc c;
    int16_t nullable = 0;
    s = cursor_->DescribeColumn(p, c.name, c.type, c.size, c.scale, nullable);
    if (s.IsFailure()) return FormatError(s);
    if (rdblink::IsLongType(c.type)) {
      singleRow_ = true;
      if (packet > 1) {
        packet = 1;
        SetDriverPacketSize(1);
        // Rows are read one by one from here on: a cursor still fetching
        // packets would pass over rows whose long values nobody reads.
        s = cursor_->SetOption(kQNSqnOptionOneRowPerFetch, "1");
        if (s.IsFailure()) return FormatError(s);
      }
    }
    columns_.push_back(std::move(c));
  }
  SetSingleRowBuffers(singleRow_);

  const QNStringList& stored = StoredColumnNames();
  if (count > 0 && !stored.IsEmpty() && !IgnoreStoredNames()) {
    int begin = 0, end = 0;
    if (rdblink::FindStoredNames(stored, static_cast<int>(GetResultCount()) - 1, begin, end) && end > 0) {
      const int kept = end - begin;
      if (kept != count) {
        // The names kept for this result do not fit what the database returns now.
        errorText_ = QNResourceFormat(rdblink::kQNRdbTextColumnMismatch, count, kept);
        if (!QNBatchMode::IsOn()) rdblink::Inform(errorText_.view());
        return QNSuccess::Fail(kQNDAAlreadyReported);
      }
      for (int i = 0; i < kept; ++i) columns_[static_cast<size_t>(i)].name = stored.At(begin + i);
    }
  }
  SetColumnCountField(count);
  indicators_.assign(columns_.size(), nullptr);
  rowInSet_ = 0;
  longResult_ = nullptr;
  // Every packet is converted into the stored forms ConvertType(…, 0) names.
  SetConvertColumns(1);
  return QNSuccess::Ok();
}

QNSuccess QNSQLDataAccessImpl::DescribeStoredOnly() {
  const QNStringList& stored = StoredColumnNames();
  if (stored.IsEmpty()) return QNSuccess::Ok();
  columns_.clear();
  singleRow_ = false;
  SetSingleRowBuffers(false);
  int begin = 0, end = 0;
  if (!rdblink::FindStoredNames(stored, static_cast<int>(GetResultCount()) - 1, begin, end) || end <= 0)
    return QNSuccess::Fail(kQNDANoMoreResults);
  for (int i = begin; i < end; ++i) columns_.push_back({stored.At(i), kQNSqlChar, 1, 0});
  SetColumnCountField(static_cast<int16_t>(columns_.size()));
  indicators_.assign(columns_.size(), nullptr);
  SetConvertColumns(1);
  return QNSuccess::Ok();
}

QNSuccess QNSQLDataAccessImpl::GetColumnName(QNString& name, int column) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return QNSuccess::Fail();
  name = rdblink::OwnerColumnName(columns_[static_cast<size_t>(column)].name.view());
  return QNSuccess::Ok();
}

QNSuccess QNSQLDataAccessImpl::GetColumnBufferSize(int column, uint32_t& bytes) {
  bytes = 0;
  if (column < 0 || column >= static_cast<int>(columns_.size())) return QNSuccess::Fail();
  bool converted = false;
  QNSuccess s = rdblink::ColumnBufferSize(columns_[static_cast<size_t>(column)], singleRow_, longBufferLimit_, bytes,
                                          converted);
  if (converted) SetConvertColumns(1);
  return s;
}

QNSuccess QNSQLDataAccessImpl::ConvertType(int column, int32_t& type, int32_t flag) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return QNSuccess::Fail();
  rdblink::ConvertType(columns_[static_cast<size_t>(column)], flag, type);
  return QNSuccess::Ok();
}

QNSuccess QNSQLDataAccessImpl::BindColumn(int column, void* buffer, int32_t* indicators) {
  if (column < 0 || column >= static_cast<int>(columns_.size()) || !cursor_) return QNSuccess::Fail();
  indicators_.resize(columns_.size(), nullptr);
  if (singleRow_) {
    // Values are read row by row in FetchPacket.
    indicators_[static_cast<size_t>(column)] = indicators;
    return QNSuccess::Ok();
  }
  uint32_t bytes = 0;
  QNSuccess s = GetColumnBufferSize(column, bytes);
  if (s.IsFailure() || bytes == 0) return s;
  const rdblink::ColumnDesc& c = columns_[static_cast<size_t>(column)];
  s = cursor_->BindColumn(column + 1, rdblink::BindingCode(c.type), buffer, static_cast<int32_t>(bytes), indicators);
  if (s.IsFailure()) return FormatError(s);
  indicators_[static_cast<size_t>(column)] = indicators;
  return s;
}

bool QNSQLDataAccessImpl::KeepsBindingForm(int column, int32_t& code, uint32_t& stride) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return false;
  return rdblink::KeepsBindingForm(columns_[static_cast<size_t>(column)], code, stride);
}

QNSuccess QNSQLDataAccessImpl::ConvertColumn(int column, void* buffer) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return QNSuccess::Fail();
  const rdblink::ColumnDesc& c = columns_[static_cast<size_t>(column)];
  // Long values were put into their cells in their stored form already.
  if (singleRow_ && rdblink::IsLongType(c.type)) return QNSuccess::Ok();
  uint32_t bytes = 0;
  QNSuccess s = GetColumnBufferSize(column, bytes);
  if (s.IsFailure()) return s;
  uint32_t rows = 0;
  (void)GetPacketRowCount(rows);  // always success
  const int32_t* indicators = static_cast<size_t>(column) < indicators_.size() ? indicators_[static_cast<size_t>(column)] : nullptr;
  return rdblink::ConvertColumn(c, bytes, buffer, indicators, rows);
}

bool QNSQLDataAccessImpl::RowWillBeStored(uint32_t rowInSet) {
  if (GetResultCount() == 0 || !StoresResultSet(GetResultCount() - 1)) return false;
  uint32_t maxRows = 0;
  GetMaxRows(maxRows);
  // Without a row limit the engine counts the rows and stores none.
  if (maxRows == 0) return false;
  const int32_t passes = GetPassCount() < 2 ? 1 : GetPassCount();
  const uint32_t limit = std::max<uint32_t>(maxRows / static_cast<uint32_t>(passes), 1);
  return rowInSet <= limit;
}

QNString QNSQLDataAccessImpl::ResultColumnName(int column) {
  QNString resultName;
  (void)GetResultName(resultName, GetResultCount() - 1);  // always success
  // Without the owner's result the described name is used below.
  if (!longResult_ && Owner()) (void)Owner()->GetResult(resultName, longResult_, 0);
  QNString name;
  QNLDBColumn* c = longResult_ ? longResult_->GetColumn(static_cast<uint32_t>(column)) : nullptr;
  if (c && c->GetName(name).IsSuccess() && !name.IsEmpty()) return name;
  QNString described;
  (void)GetColumnName(described, column);  // always success
  return resultName + "." + described;
}

QNSuccess QNSQLDataAccessImpl::ReadLongValue(int column, void* cell, uint32_t cellBytes, int32_t* indicator) {
  const rdblink::ColumnDesc& c = columns_[static_cast<size_t>(column)];
  const int16_t code = rdblink::BindingCode(c.type);
  const bool text = c.type == kQNSqlLongVarChar;
  char chunk[kChunkBytes];
  int32_t length = 0;
  QNSuccess s = cursor_->GetData(column + 1, code, chunk, kChunkBytes, length);
  auto* bytes = static_cast<char*>(cell);
  if (s.Code() == kQNSqnNoData || (s.IsSuccess() && (length == kQNSqnNull || length == kQNSqnUnavailable))) {
    // No value at all (none, null or not available): nothing to keep in a sub-storage.
    std::memset(bytes, 0, cellBytes);
    if (indicator) *indicator = s.Code() == kQNSqnNoData ? 0 : length;
    return QNSuccess::Ok();
  }
  if (s.IsFailure()) return s;  // FetchPacket formats the message once

  std::string value;
  const size_t limit = text && longTextLimit_ > 0 ? static_cast<size_t>(longTextLimit_) : SIZE_MAX;
  for (;;) {
    size_t n;
    if (text) {
      n = length > 0 ? std::min<size_t>(static_cast<size_t>(length), kChunkBytes) : strnlen(chunk, kChunkBytes);
      if (length > 0 && n > 0 && chunk[n - 1] == 0) --n;
    } else {
      n = length < 0 || length > kChunkBytes ? kChunkBytes : static_cast<size_t>(length);
    }
    value.append(chunk, std::min(n, limit - value.size()));
    if (value.size() >= limit || s.Code() != kQNSqnInfo) break;
    s = cursor_->GetData(column + 1, code, chunk, kChunkBytes, length);
    if (s.Code() == kQNSqnNoData) break;
    if (s.IsFailure()) return s;  // FetchPacket formats the message once
  }

  QNStorage* storage = LongValueStorage();
  const QNString name =
      storage ? StageLongValue(rdblink::LongValueStorageName(ResultColumnName(column).view(), rowInSet_)) : QNString();
  std::shared_ptr<QNStorage> holder;
  std::shared_ptr<QNStream> blob;
  // Nowhere to keep it: the cell says the value is not available, and a
  // sub-storage made for it does not stay behind empty.
  auto unavailable = [&] {
    if (holder) (void)storage->CloseStorage(holder);  // a handle just opened closes
    UnstageLongValue(name);
    if (indicator) *indicator = kQNSqnUnavailable;
    return QNSuccess::Ok();
  };
  if (!storage || storage->OpenOrCreateStorage(name.view(), holder).IsFailure() ||
      holder->OpenOrCreateStream(kBlobStream, blob).IsFailure())
    return unavailable();
  QNMemoryStream out;
  {
    QNArchive ar(out, QNArchive::Direction::Store);
    ar.WriteLong(static_cast<int32_t>(value.size()));
    ar.WriteLong(c.type);
    ar.WriteBlock(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
  }
  // The contents are replaced whole or not at all; a refusal (the document's
  // size limit) leaves the value with nowhere to go.
  const QNSuccess written = blob->ReplaceContents(out.Bytes());
  (void)holder->CloseStream(blob);  // nothing is pending on it: it cannot refuse
  if (written.IsFailure()) return unavailable();
  (void)storage->CloseStorage(holder);  // a handle just opened closes

  // The cell: as much of a text as it holds (cut on a character), for a byte
  // string the placeholder with the row's number.
  const QNString shown = text ? QNString(value).CutUtf8(cellBytes - 1)
                              : QNResourceString(rdblink::kQNRdbTextBinaryPlaceholder) + QNString::FromLong(rowInSet_);
  std::memset(bytes, 0, cellBytes);
  std::memcpy(bytes, shown.data(), std::min<size_t>(shown.size(), cellBytes - 1));
  if (indicator) *indicator = static_cast<int32_t>(std::min<size_t>(shown.size(), cellBytes - 1));
  return QNSuccess::Ok();
}

QNSuccess QNSQLDataAccessImpl::ReadLongColumns(const QNPtrList<void>& values, const QNPtrList<int32_t>& indicators) {
  QNSuccess s = QNSuccess::Ok();
  for (int i = 0; i < static_cast<int>(columns_.size()) && s.IsSuccess(); ++i) {
    void* cell = values.At(i);
    if (!cell) continue;
    int32_t* indicator = indicators.At(i);
    uint32_t bytes = 0;
    if (GetColumnBufferSize(i, bytes).IsFailure() || bytes == 0) continue;
    const rdblink::ColumnDesc& c = columns_[static_cast<size_t>(i)];
    if (!rdblink::IsLongType(c.type)) {
      int32_t length = 0;
      s = cursor_->GetData(i + 1, rdblink::BindingCode(c.type), cell, static_cast<int32_t>(bytes), length);
      if (s.Code() == kQNSqnNoData || s.Code() == kQNSqnInfo) s = QNSuccess::Ok();
      if (s.IsFailure()) return s;  // FetchPacket formats the message once
      if (indicator) *indicator = length;
      continue;
    }
    s = ReadLongValue(i, cell, bytes, indicator);
  }
  return s;
}

QNSuccess QNSQLDataAccessImpl::FetchPacket(const QNPtrList<void>& values, const QNPtrList<int32_t>& indicators) {
  SetPacketRowCount(0);
  // A describe-only run has no cursor and no rows: its data ends at once.
  if (!GetRetrieveData()) return QNSuccess::Fail(kQNDAEndOfData);
  if (!cursor_) return QNSuccess::Fail(kQNDAStatementFailed);
  int32_t rows = 0;
  bool cancelled = false;
  QNSuccess s = Poll(Loop::Fetch, [&] { return cursor_->Fetch(rows); }, cancelled, &rows);
  if (cancelled) s = QNSuccess::Fail(kQNDAAlreadyReported);
  if (singleRow_ && s.IsSuccess()) {
    rows = 1;
    ++rowInSet_;
    // A row past the limit is fetched only to reach the end of the data.
    if (RowWillBeStored(rowInSet_)) s = ReadLongColumns(values, indicators);
  } else if (s.IsSuccess() && rows > 0) {
    rowInSet_ += static_cast<uint32_t>(rows);
  }
  if (s.Code() == kQNSqnNoData) s = QNSuccess::Fail(kQNDAEndOfData);
  SetPacketRowCount(rows > 0 ? static_cast<uint32_t>(rows) : 0);
  if (s.IsFailure() && s.Code() != kQNDAEndOfData) {
    s = FormatError(s);
    (void)ReportError(s, 0, 0);  // only shows s
  }
  return s;
}
