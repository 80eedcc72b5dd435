// Fuzzes the format-header reader against a known format.
#include <cstdint>

#include "groundlib/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QNMemoryStream s(data, size);
  QNArchive ar(s, QNArchive::Direction::Load);
  QNFormatHeader h;
  QNSuccess r = ar.ReadHeader("RDBLINK Format V1.3", 1.3, h);
  if (r.IsSuccess() && h.Thousandths() > 1300) __builtin_trap();  // a newer version got through
  return 0;
}
