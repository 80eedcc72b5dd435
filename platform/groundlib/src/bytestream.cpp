// The in-memory byte stream.
#include "groundlib/bytestream.h"

#include <cstring>

// Reads copy what is left and may come up short, while writes append at the end; a nonzero
// failAfter_ of 3 makes the third write fail.
size_t QNMemoryStream::Read(void* dst, size_t n) {
  size_t k = std::min(n, bytes_.size() - pos_);
  if (k) std::memcpy(dst, bytes_.data() + pos_, k);
  pos_ += k;
  return k;
}

bool QNMemoryStream::Write(const void* src, size_t n) {
  if (failAfter_ != 0 && ++writes_ >= failAfter_) return false;
  const auto* p = static_cast<const uint8_t*>(src);
  bytes_.insert(bytes_.end(), p, p + n);
  return true;
}
