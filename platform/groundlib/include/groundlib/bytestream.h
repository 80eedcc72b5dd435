// QNByteStream: the byte source and sink an archive works over.
//
// The document container's streams implement it; QNMemoryStream is the
// in-memory form used by tests and by code that builds a stream before
// handing it to the container. Remaining() must be exact: archives check every
// count read from a file against it before trusting the count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class QNByteStream {
 public:
  virtual ~QNByteStream() = default;
  // Copies up to n bytes; answers how many were copied (short at the end).
  virtual size_t Read(void* dst, size_t n) = 0;
  // Appends n bytes at the write position; false when the bytes could not be written.
  virtual bool Write(const void* src, size_t n) = 0;
  // Bytes left to read from the read position.
  [[nodiscard]] virtual uint64_t Remaining() const = 0;
};

class QNMemoryStream final : public QNByteStream {
 public:
  QNMemoryStream() = default;
  explicit QNMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  QNMemoryStream(const void* data, size_t n)
      : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n) {}

  size_t Read(void* dst, size_t n) override;
  bool Write(const void* src, size_t n) override;
  [[nodiscard]] uint64_t Remaining() const override { return bytes_.size() - pos_; }

  [[nodiscard]] const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> TakeBytes() { pos_ = 0; return std::move(bytes_); }
  void Rewind() { pos_ = 0; }
  [[nodiscard]] size_t Position() const { return pos_; }
  // Fault injection for tests: the first n-1 writes succeed and every write
  // from the n-th on fails (0: writes never fail).
  void FailWritesAfter(size_t nWrites) { failAfter_ = nWrites; writes_ = 0; }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
  size_t failAfter_ = 0;
  size_t writes_ = 0;
};
