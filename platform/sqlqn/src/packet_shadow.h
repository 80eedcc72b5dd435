// A set of packet buffers beside the caller's: the cursor's worker fetches
// the next packet into them while the caller stores the last one, and the
// caller's next fetch copies them into its own bound buffers (a block per
// fixed-width column, the used bytes of each cell of the others).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "layer.h"

class QNSqnPacketShadow {
 public:
  // Buffers of the same forms and widths as `bound`, for `rows` rows; they
  // are made again only when the forms or the rows change.
  void Mirror(std::span<const QNSqnBound> bound, int32_t rows);
  // The bindings over the shadow buffers (for the layer's Fetch).
  [[nodiscard]] std::span<const QNSqnBound> Bound() const { return bound_; }
  // True when `bound` has the forms and widths the shadow was made for.
  [[nodiscard]] bool SameForms(std::span<const QNSqnBound> bound) const;
  // Copies rows [first, first + count) into rows [0, count) of `bound`.
  void CopyTo(std::span<const QNSqnBound> bound, int32_t first, int32_t count) const;

 private:
  struct Column {
    std::unique_ptr<char[]> values;
    std::unique_ptr<int32_t[]> indicators;
  };
  std::vector<QNSqnBound> bound_;
  std::vector<Column> columns_;
  int32_t rows_ = 0;
};
