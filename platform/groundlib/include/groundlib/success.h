// QNSuccess and QNBool: the status value nearly every operation returns.
//
// Error channel of the whole system: a QNSuccess is 1 (success) or 0 (failure)
// in its lower 16 bits, with an optional result code in its upper 16 bits.
// Failures are values, never exceptions; callers test them and may read the
// code (for example 100 "end of data" of a data access, 5 "still running" of
// the middleware).
#pragma once

#include <cstdint>

enum QNBool : int { QNFalse = 0, QNTrue = 1 };

inline constexpr QNBool QNToBool(bool b) { return b ? QNTrue : QNFalse; }

class [[nodiscard]] QNSuccess {
 public:
  constexpr QNSuccess() = default;  // success
  constexpr explicit QNSuccess(int32_t raw) : raw_(raw) {}
  constexpr QNSuccess(bool ok, uint16_t code)
      : raw_(static_cast<int32_t>((static_cast<uint32_t>(code) << 16) | (ok ? 1u : 0u))) {}

  static constexpr QNSuccess Ok(uint16_t code = 0) { return QNSuccess(true, code); }
  static constexpr QNSuccess Fail(uint16_t code = 0) { return QNSuccess(false, code); }

  [[nodiscard]] constexpr bool IsSuccess() const { return (raw_ & 0xFFFF) != 0; }
  [[nodiscard]] constexpr bool IsFailure() const { return !IsSuccess(); }
  // The result code carried in the upper half (0 when none).
  [[nodiscard]] constexpr uint16_t Code() const {
    return static_cast<uint16_t>(static_cast<uint32_t>(raw_) >> 16);
  }
  [[nodiscard]] constexpr int32_t Raw() const { return raw_; }
  [[nodiscard]] constexpr QNBool ToBool() const { return QNToBool(IsSuccess()); }
  constexpr explicit operator bool() const { return IsSuccess(); }

  constexpr bool operator==(const QNSuccess&) const = default;

 private:
  int32_t raw_ = 1;
};
