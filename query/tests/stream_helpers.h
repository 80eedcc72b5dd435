// Helpers of the query-model tests: round trips through memory streams and
// a writer of hand-built streams in the older layouts.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"

template <typename T>
std::vector<uint8_t> SaveBytes(const T& object) {
  QNMemoryStream stream;
  QNArchive ar(stream, QNArchive::Direction::Store);
  EXPECT_TRUE(object.Write(ar).IsSuccess());
  return stream.Bytes();
}

template <typename T>
QNSuccess LoadBytes(const std::vector<uint8_t>& bytes, T& object) {
  QNMemoryStream stream(bytes);
  QNArchive ar(stream, QNArchive::Direction::Load);
  return object.Read(ar);
}

// Writes fields in archive form, for streams the current writer no longer
// produces (versions 1 and 2) and for corrupt streams.
class OldStreamWriter {
 public:
  OldStreamWriter& L(int32_t v) { ar_.WriteLong(v); return *this; }
  OldStreamWriter& W(int16_t v) { ar_.WriteShort(v); return *this; }
  OldStreamWriter& B(uint8_t v) { ar_.WriteByte(v); return *this; }
  OldStreamWriter& S(std::string_view s) { ar_.WriteString(s); return *this; }
  // A request of the given version with one result object and nothing else.
  OldStreamWriter& Request(int version, std::string_view name, int32_t resultObject, int16_t combine = 1) {
    S(name).S("Sales").S("");
    W(1).W(1).L(0).L(0).W(1);
    L(resultObject ? 1 : 0);
    if (resultObject) L(resultObject).B(0).B(1).B(0);
    L(0);  // sorts
    L(0);  // conditions
    W(0);  // sub-request id
    if (version > 3) L(0).L(1);
    W(0);  // nested sub-requests
    if (version > 2) W(combine);
    return *this;
  }
  [[nodiscard]] const std::vector<uint8_t>& Bytes() const { return stream_.Bytes(); }

 private:
  QNMemoryStream stream_;
  QNArchive ar_{stream_, QNArchive::Direction::Store};
};
