// Points and sizes of the panel framework, in pixels, and helpers on
// viewkit's QNRect (left and top included, right and bottom excluded).
#pragma once

#include <algorithm>

#include "viewkit/dialog.h"

struct QNPoint {
  int x = 0;
  int y = 0;
  bool operator==(const QNPoint&) const = default;
};

struct QNSize {
  int width = 0;
  int height = 0;
  bool operator==(const QNSize&) const = default;
};

[[nodiscard]] inline QNRect QNRectAt(QNPoint origin, QNSize size) {
  return {origin.x, origin.y, origin.x + size.width, origin.y + size.height};
}
[[nodiscard]] inline QNSize QNRectSize(const QNRect& r) { return {r.Width(), r.Height()}; }
[[nodiscard]] inline QNPoint QNRectTopLeft(const QNRect& r) { return {r.left, r.top}; }
[[nodiscard]] inline bool QNRectIsEmpty(const QNRect& r) { return r.right <= r.left || r.bottom <= r.top; }
[[nodiscard]] inline bool QNRectContains(const QNRect& r, QNPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
// The same size at a new top-left corner.
[[nodiscard]] inline QNRect QNRectMoved(const QNRect& r, QNPoint origin) { return QNRectAt(origin, QNRectSize(r)); }
[[nodiscard]] inline QNRect QNRectInflated(const QNRect& r, int by) {
  return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}
// The smallest rectangle holding both; an empty one adds nothing.
[[nodiscard]] inline QNRect QNRectUnion(const QNRect& a, const QNRect& b) {
  if (QNRectIsEmpty(b)) return a;
  if (QNRectIsEmpty(a)) return b;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
