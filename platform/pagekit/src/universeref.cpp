// The stored form of a universe reference.
#include "pagekit/universeref.h"

QNSuccess QNUniverseRef::Write(QNArchive& ar) const {
  ar.WriteString(text_.view());
  ar.WriteLong(first_);
  ar.WriteLong(second_);
  return ar.Status();
}

QNSuccess QNUniverseRef::Read(QNArchive& ar) {
  QNString text;
  int32_t first = 0;
  int32_t second = 0;
  // Read into locals so that a short stream leaves the value as it was.
  if (!ar.ReadString(text) || !ar.ReadLong(first) || !ar.ReadLong(second)) return ar.Status();
  text_ = std::move(text);
  first_ = first;
  second_ = second;
  return QNSuccess::Ok();
}
