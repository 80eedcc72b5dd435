// Tables: column management, packet decoding and sort orders.
#include "localstore/table.h"

#include <algorithm>
#include <cstring>
#include <numeric>

int QNLSTable::FindColumn(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i]->Name() == name) return static_cast<int>(i);
  return -1;
}

QNSuccess QNLSTable::AddColumn(const QNString& name, int32_t type, QNLSColumn** out) {
  if (!QNLSIsColumnType(type)) return QNSuccess::Fail(kQNLSBadType);
  if (FindColumn(name) >= 0) return QNSuccess::Fail(kQNLSDuplicateColumn);
  auto col = std::make_unique<QNLSColumn>(name, type);
  col->Reserve(rows_);
  for (size_t r = 0; r < rows_; ++r) col->AppendState(kQNLSCellNull);
  if (out) *out = col.get();
  columns_.push_back(std::move(col));
  return QNSuccess::Ok();
}

QNSuccess QNLSTable::RenameColumn(size_t i, const QNString& name) {
  if (i >= columns_.size()) return QNSuccess::Fail(kQNLSNoSuchColumn);
  const int other = FindColumn(name);
  if (other >= 0 && static_cast<size_t>(other) != i) return QNSuccess::Fail(kQNLSDuplicateColumn);
  columns_[i]->SetName(name);
  return QNSuccess::Ok();
}

QNSuccess QNLSTable::RetypeColumn(size_t i, int32_t type) {
  if (i >= columns_.size()) return QNSuccess::Fail(kQNLSNoSuchColumn);
  return columns_[i]->Retype(type);
}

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

namespace {
template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string_view ZeroTerminated(const uint8_t* p, uint32_t stride) {
  const char* c = reinterpret_cast<const char*>(p);
  return std::string_view(c, strnlen(c, stride));
}

bool ValidDate(int y, unsigned m, unsigned d) { return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31; }

QNLSCell DecodeCell(const QNLSPacketColumn& pc, size_t row) {
  QNLSCell c;
  const int32_t ind = pc.indicators ? pc.indicators[row] : 0;
  if (ind == kQNLSIndicatorNull || !pc.values) { c.kind = QNLSCell::Kind::Null; return c; }
  if (ind == kQNLSIndicatorUnavailable) { c.kind = QNLSCell::Kind::Unavailable; return c; }
  const uint8_t* p = static_cast<const uint8_t*>(pc.values) + row * pc.stride;
  using K = QNLSCell::Kind;
  if (pc.form == QNLSPacketForm::Stored) {
    switch (pc.code) {
      case kQNLSStoredText: c.kind = K::Text; c.s = ZeroTerminated(p, pc.stride); break;
      case kQNLSStoredInt32: c.kind = K::Integer; c.i = Load<int32_t>(p); break;
      case kQNLSStoredDouble: c.kind = K::Number; c.d = Load<double>(p); break;
      case kQNLSStoredDate: c.kind = K::Date; c.i = Load<int32_t>(p); break;
      case kQNLSStoredTime: c.kind = K::Time; c.t = Load<int32_t>(p); break;
      case kQNLSStoredDateTime: c.kind = K::DateTime; c.i = Load<int32_t>(p); c.t = Load<int32_t>(p + 4); break;
      default: c.kind = K::Null; break;
    }
    return c;
  }
  switch (pc.code) {
    case kQNLSBindChar: c.kind = K::Text; c.s = ZeroTerminated(p, pc.stride); break;
    case kQNLSBindNumeric: {
      c.s = ZeroTerminated(p, pc.stride);
      c.kind = QNString(c.s).ToDouble(c.d) ? K::Number : K::Null;
      break;
    }
    case kQNLSBindBytes: {
      const uint32_t n = ind > 0 ? std::min<uint32_t>(static_cast<uint32_t>(ind), pc.stride) : 0;
      c.kind = K::Text;
      c.s = std::string_view(reinterpret_cast<const char*>(p), ind > 0 ? n : strnlen(reinterpret_cast<const char*>(p), pc.stride));
      break;
    }
    case kQNLSBindSmallInt: c.kind = K::Integer; c.i = Load<int16_t>(p); break;
    case kQNLSBindTinyInt: c.kind = K::Integer; c.i = Load<int8_t>(p); break;
    case kQNLSBindBit: c.kind = K::Integer; c.i = Load<uint8_t>(p) != 0; break;
    case kQNLSBindInteger: c.kind = K::Integer; c.i = Load<int32_t>(p); break;
    case kQNLSBindReal: c.kind = K::Number; c.d = Load<float>(p); break;
    case kQNLSBindDouble: c.kind = K::Number; c.d = Load<double>(p); break;
    case kQNLSBindDate: {
      const int y = Load<int16_t>(p);
      const unsigned m = Load<uint16_t>(p + 2), d = Load<uint16_t>(p + 4);
      if (!ValidDate(y, m, d)) { c.kind = K::Null; break; }
      c.kind = K::Date;
      c.i = QNLSDaysFromCivil(y, m, d);
      break;
    }
    case kQNLSBindTime: {
      const unsigned h = Load<uint16_t>(p), mi = Load<uint16_t>(p + 2), s = Load<uint16_t>(p + 4);
      if (h > 23 || mi > 59 || s > 61) { c.kind = K::Null; break; }
      c.kind = K::Time;
      c.t = QNLSSecondsFromClock(h, mi, s);
      break;
    }
    case kQNLSBindTimestamp: {
      const int y = Load<int16_t>(p);
      const unsigned m = Load<uint16_t>(p + 2), d = Load<uint16_t>(p + 4);
      const unsigned h = Load<uint16_t>(p + 6), mi = Load<uint16_t>(p + 8), s = Load<uint16_t>(p + 10);
      if (!ValidDate(y, m, d) || h > 23 || mi > 59 || s > 61) { c.kind = K::Null; break; }
      c.kind = K::DateTime;
      c.i = QNLSDaysFromCivil(y, m, d);
      c.t = QNLSSecondsFromClock(h, mi, s);
      break;
    }
    default: c.kind = K::Null; break;
  }
  return c;
}
}  // namespace

QNSuccess QNLSTable::StorePacket(std::span<const QNLSPacketColumn> packet, size_t rows) {
  if (packet.size() > columns_.size()) return QNSuccess::Fail(kQNLSBadPacket);
  for (const QNLSPacketColumn& pc : packet) {
    if (!pc.values) continue;
    const uint32_t min = QNLSMinimumStride(pc.code, pc.form);
    if (min == 0 || pc.stride < min) return QNSuccess::Fail(kQNLSBadPacket);
  }
  for (size_t c = 0; c < columns_.size(); ++c) {
    QNLSColumn& col = *columns_[c];
    col.Reserve(rows_ + rows);
    if (c >= packet.size()) {
      for (size_t r = 0; r < rows; ++r) col.AppendState(kQNLSCellNull);
      continue;
    }
    const QNLSPacketColumn& pc = packet[c];
    for (size_t r = 0; r < rows; ++r) col.Append(DecodeCell(pc, r));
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
    if (i >= 0) keys.emplace_back(columns_[i].get(), k.order == 'D');
  }
  if (keys.empty()) return order;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    for (const auto& [col, desc] : keys) {
      const int c = col->CompareCells(a, *col, b);
      if (c != 0) return desc ? c > 0 : c < 0;
    }
    return false;
  });
  return order;
}
