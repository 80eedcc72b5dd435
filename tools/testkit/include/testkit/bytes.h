// Expected stored forms spelled out field by field: a little-endian byte
// builder, so that a layout test states the bytes independently of the
// writer it checks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

class QNTestBytes {
 public:
  QNTestBytes& U8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  QNTestBytes& I16(int16_t v) { return Little(static_cast<uint16_t>(v), sizeof v); }
  QNTestBytes& I32(int32_t v) { return Little(static_cast<uint32_t>(v), sizeof v); }
  QNTestBytes& F64(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    return Little(bits, sizeof bits);
  }
  // A text as the archives store it: its length in bytes (32 bits), then its bytes.
  QNTestBytes& Text(std::string_view text) {
    I32(static_cast<int32_t>(text.size()));
    Raw(text);
    return *this;
  }
  // Bytes as they are, without a length.
  QNTestBytes& Raw(std::string_view bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }

  [[nodiscard]] const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  QNTestBytes& Little(uint64_t v, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t> bytes_;
};
