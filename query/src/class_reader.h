// The class-record reader shared by every persistent class of the query
// model: an object written by class (its class name, then its fields) is
// created through groundlib's registry and read into a new pointer, which
// the caller owns (the stream operators' interface hands it over that way).
#pragma once

#include <memory>

#include "groundlib/archive.h"
#include "groundlib/object.h"

template <typename T>
QNArchive& QNReadByClassRecord(QNArchive& ar, T*& out) {
  std::unique_ptr<T> object;
  (void)QNReadObjectAs(ar, object);  // the failure stays in the archive's sticky error
  out = object.release();
  return ar;
}
