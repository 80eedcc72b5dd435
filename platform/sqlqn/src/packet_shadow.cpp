// The shadow packet buffers of the cursor's prefetch.
#include "packet_shadow.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes between two rows of a bound column.
size_t Stride(const QNSqnBound& b) {
  const int32_t fixed = QNSqnFixedStride(b.code);
  return static_cast<size_t>(fixed ? fixed : b.width);
}

// The bytes of a text, byte or numeric-text cell that its indicator says
// were written: the value up to the width and the terminator (texts) after
// it; none for a null or an unavailable value, the whole cell when the
// length is unknown.
size_t UsedBytes(const QNSqnBound& b, int32_t indicator) {
  const auto width = static_cast<size_t>(b.width);
  if (indicator == kQNSqnNull || indicator == kQNSqnUnavailable) return 0;
  if (indicator < 0) return width;
  const bool terminated = b.code != kQNBindBytes;
  return std::min(width, static_cast<size_t>(indicator) + (terminated ? 1 : 0));
}

// Rows [from, from + rows) of a variable-width column into rows [0, rows):
// only the bytes of each cell that hold its value, so that a packet of
// short values in wide cells costs what its values weigh.
void CopyVariableCells(const QNSqnBound& shadow, const QNSqnBound& target, size_t from, size_t rows) {
  const auto width = static_cast<size_t>(shadow.width);
  const char* source = shadow.buffer + from * width;
  const int32_t* indicators = shadow.indicators + from;
  for (size_t r = 0; r < rows; ++r) {
    if (const size_t used = UsedBytes(shadow, indicators[r]))
      std::memcpy(target.buffer + r * width, source + r * width, used);
  }
}

}  // namespace

bool QNSqnPacketShadow::SameForms(std::span<const QNSqnBound> bound) const {
  if (bound.size() != bound_.size()) return false;
  for (size_t c = 0; c < bound.size(); ++c) {
    if (bound[c].IsBound() != bound_[c].IsBound()) return false;
    if (bound[c].IsBound() && (bound[c].code != bound_[c].code || bound[c].width != bound_[c].width)) return false;
  }
  return true;
}

void QNSqnPacketShadow::Mirror(std::span<const QNSqnBound> bound, int32_t rows) {
  if (rows == rows_ && SameForms(bound)) return;
  bound_.assign(bound.size(), QNSqnBound{});
  columns_.clear();
  columns_.resize(bound.size());
  rows_ = rows;
  const size_t count = static_cast<size_t>(rows);
  for (size_t c = 0; c < bound.size(); ++c) {
    if (!bound[c].IsBound()) continue;
    Column& column = columns_[c];
    column.values = std::make_unique<char[]>(Stride(bound[c]) * count);
    column.indicators = std::make_unique<int32_t[]>(count);
    bound_[c] = QNSqnBound{bound[c].code, column.values.get(), bound[c].width, column.indicators.get()};
  }
}

void QNSqnPacketShadow::CopyTo(std::span<const QNSqnBound> bound, int32_t first, int32_t count) const {
  if (count <= 0 || first < 0 || first + count > rows_) return;
  const size_t from = static_cast<size_t>(first), rows = static_cast<size_t>(count);
  for (size_t c = 0; c < bound.size() && c < bound_.size(); ++c) {
    if (!bound[c].IsBound() || !bound_[c].IsBound()) continue;
    if (!QNSqnFixedStride(bound_[c].code) && bound_[c].width > 0) {
      CopyVariableCells(bound_[c], bound[c], from, rows);
    } else {
      const size_t stride = Stride(bound_[c]);
      std::memcpy(bound[c].buffer, bound_[c].buffer + from * stride, rows * stride);
    }
    std::memcpy(bound[c].indicators, bound_[c].indicators + from, rows * sizeof(int32_t));
  }
}
