// Tables: column management, packet storing and sort orders.
#include "localstore/table.h"

#include <algorithm>
#include <numeric>

#include "packet_append.h"

// Keeps a table as separate columns that share one row count, rows_. Adding rows appends the same
// number of cells to the columns first and raises rows_ afterwards, so a row index means the same
// record throughout. Packets are checked in full before a cell is stored, while code that fills
// column storage directly must call SyncRowCount to bring rows_ back in line. Sorting moves no
// cells: it returns row indices ordered by the sort keys. Names are matched exactly through
// FindColumn, which gives the first match or -1.
int QNLSTable::FindColumn(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i]->Name() == name) return static_cast<int>(i);
  return -1;
}

QNSuccess QNLSTable::AddColumn(const QNString& name, int32_t type, QNLSColumn** out) {
  if (!QNLSIsColumnType(type)) return QNSuccess::Fail(kQNLSBadType);
  if (FindColumn(name) >= 0) return QNSuccess::Fail(kQNLSDuplicateColumn);
  auto col = std::make_unique<QNLSColumn>(name, type);
  // A column added to a filled table gets one null cell for each existing row, so its length
  // matches rows_ from the start.
  col->Reserve(rows_);
  for (size_t r = 0; r < rows_; ++r) col->AppendState(kQNLSCellNull);
  if (out) *out = col.get();
  columns_.push_back(std::move(col));
  return QNSuccess::Ok();
}

QNSuccess QNLSTable::RenameColumn(size_t i, const QNString& name) {
  if (i >= columns_.size()) return QNSuccess::Fail(kQNLSNoSuchColumn);
  const int other = FindColumn(name);
  // Finding the column itself is no clash, so renaming a column to its present name succeeds.
  if (other >= 0 && static_cast<size_t>(other) != i) return QNSuccess::Fail(kQNLSDuplicateColumn);
  columns_[i]->SetName(name);
  return QNSuccess::Ok();
}

QNSuccess QNLSTable::RetypeColumn(size_t i, int32_t type) {
  if (i >= columns_.size()) return QNSuccess::Fail(kQNLSNoSuchColumn);
  return columns_[i]->Retype(type);
}

// Returns the bytes one cell of this code takes at least, or 0 for an unknown code, which
// StorePacket rejects. The form is needed because the two forms have separate codes and layouts: a
// stored date takes 4 bytes, a bound date 6.
uint32_t QNLSMinimumStride(int32_t code, QNLSPacketForm form) {
  if (form == QNLSPacketForm::Stored) {
    switch (code) {
      case kQNLSStoredText: return 1;
      case kQNLSStoredInt32: case kQNLSStoredDate: case kQNLSStoredTime: return 4;
      case kQNLSStoredDouble: case kQNLSStoredDateTime: return 8;
      default: return 0;
    }
  }
  switch (code) {
    case kQNLSBindChar: case kQNLSBindNumeric: case kQNLSBindBytes: case kQNLSBindTinyInt: case kQNLSBindBit:
      return 1;
    case kQNLSBindSmallInt: return 2;
    case kQNLSBindInteger: case kQNLSBindReal: return 4;
    case kQNLSBindDate: case kQNLSBindTime: return 6;
    case kQNLSBindDouble: return 8;
    case kQNLSBindTimestamp: return 16;
    default: return 0;
  }
}

QNSuccess QNLSTable::StorePacket(std::span<const QNLSPacketColumn> packet, size_t rows) {
  if (packet.size() > columns_.size()) return QNSuccess::Fail(kQNLSBadPacket);
  // The whole packet is checked before the append loop, so a bad last column cannot leave earlier
  // columns longer than the rest. Columns without values skip the check, as their code and stride
  // are not used.
  for (const QNLSPacketColumn& pc : packet) {
    if (!pc.values) continue;
    const uint32_t min = QNLSMinimumStride(pc.code, pc.form);
    if (min == 0 || pc.stride < min) return QNSuccess::Fail(kQNLSBadPacket);
  }
  for (size_t c = 0; c < columns_.size(); ++c) {
    // Whole columns at a time: the code is looked at once per packet column.
    QNLSColumn& col = *columns_[c];
    col.Reserve(rows_ + rows);
    if (c < packet.size()) QNLSAppendPacketCells(col, packet[c], rows);
    else QNLSAppendNullCells(col, rows);
  }
  rows_ += rows;
  return QNSuccess::Ok();
}

void QNLSTable::AppendRowFrom(std::span<const QNLSColumn* const> sources, size_t row) {
  for (size_t c = 0; c < columns_.size(); ++c) {
    if (c < sources.size() && sources[c]) columns_[c]->AppendFrom(*sources[c], row);
    else columns_[c]->AppendState(kQNLSCellNull);
  }
  ++rows_;
}

void QNLSTable::AppendNullRow() {
  for (auto& col : columns_) col->AppendState(kQNLSCellNull);
  ++rows_;
}

void QNLSTable::ClearRows() {
  for (auto& col : columns_) col->Clear();
  rows_ = 0;
}

QNSuccess QNLSTable::SyncRowCount() {
  // The first column sets the count that the others must match; without columns the present count
  // stays.
  size_t n = columns_.empty() ? rows_ : columns_.front()->RowCount();
  for (auto& col : columns_)
    if (col->RowCount() != n || !col->IsConsistent()) return QNSuccess::Fail(kQNLSBadPacket);
  rows_ = n;
  return QNSuccess::Ok();
}

std::vector<uint32_t> QNLSTable::SortedRows() const {
  std::vector<uint32_t> order(rows_);
  std::iota(order.begin(), order.end(), 0u);
  std::vector<std::pair<const QNLSColumn*, bool>> keys;
  for (const QNLSSortKey& k : sortKeys_) {
    const int i = FindColumn(k.column);
    // A key naming no column of the table is skipped, and an order other than 'D' sorts ascending.
    if (i >= 0) keys.emplace_back(columns_[i].get(), k.order == 'D');
  }
  if (keys.empty()) return order;
  // Earlier keys decide first, and rows equal in them all keep their row order. Descending flips
  // the comparison instead of reversing the result, so values 5, 7, 5 under 'D' give rows 1, 0, 2.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    for (const auto& [col, desc] : keys) {
      const int c = col->CompareCells(a, *col, b);
      if (c != 0) return desc ? c > 0 : c < 0;
    }
    return false;
  });
  return order;
}
