// QNArchive: typed, little-endian reading and writing of persistent fields
// over a byte stream, and the format header that heads most streams.
//
// Byte forms (little-endian):
//   | form    | bytes | meaning                                         |
//   |---------|-------|-------------------------------------------------|
//   | byte    | 1     | unsigned 8-bit                                  |
//   | short   | 2     | 16-bit two's complement                         |
//   | long    | 4     | 32-bit two's complement                         |
//   | double  | 8     | IEEE-754 binary64                               |
//   | string  | 4 + n | byte length n (long), then n bytes, no terminator |
//   | block   | 4 + n | byte length n (long), then n bytes              |
//   | date    | 4     | days since 1899-12-30                           |
//   | time    | 4     | seconds since midnight                          |
//
// Format header: version text (string), format name (string), version
// (double). Names that carry their version ("RDBLINK Format V1.3") are matched
// up to " V"; the stored double decides the version. Versions compare as
// integer thousandths.
//
// Error channel: the archive keeps a sticky error. After a short read, a
// failed write, or a count beyond what the stream can still hold, every
// further read answers false and leaves its output at a zero value, every
// write is dropped, and Status() answers failure with the first error's code.
// Readers may therefore read a run of fields and test once.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "groundlib/bytestream.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

// Result codes carried by archive failures.
enum QNArchiveCode : uint16_t {
  kQNArchiveTruncated = 1,     // the stream ended inside a field
  kQNArchiveWriteFailed = 2,   // the stream refused bytes
  kQNArchiveBadCount = 3,      // a count or length beyond the bytes left
  kQNArchiveWrongFormat = 4,   // a format header of another format
  kQNArchiveNewerVersion = 5,  // a format header newer than this reader knows
  kQNArchiveUnknownClass = 6,  // an object of a class not registered or not expected
  kQNArchiveBadValue = 7,      // a field whose value is impossible
};

// Versions as integer thousandths, so that 1.1 and 1.10 compare equal and
// binary rounding never decides a comparison.
[[nodiscard]] int32_t QNVersionThousandths(double version);

struct QNFormatHeader {
  QNString versionText;  // free text, for people reading a dump
  QNString formatName;   // e.g. "RDBLINK Format V1.3"
  double version = 0.0;
  [[nodiscard]] int32_t Thousandths() const { return QNVersionThousandths(version); }
};

// Name comparison of format headers: up to " V" when the name carries a version.
[[nodiscard]] bool QNFormatNamesMatch(std::string_view stored, std::string_view expected);

class QNArchive {
 public:
  enum class Direction { Load, Store };
  // Archive modes are kept for callers that pass them (6 is the usual one);
  // they change nothing in the bytes.
  static constexpr int kDefaultMode = 6;

  QNArchive(QNByteStream& stream, Direction direction, int mode = kDefaultMode);
  QNArchive(const QNArchive&) = delete;
  QNArchive& operator=(const QNArchive&) = delete;

  [[nodiscard]] bool IsLoading() const { return direction_ == Direction::Load; }
  [[nodiscard]] bool IsStoring() const { return direction_ == Direction::Store; }
  [[nodiscard]] int Mode() const { return mode_; }
  [[nodiscard]] QNByteStream& Stream() { return stream_; }

  [[nodiscard]] bool HasError() const { return errorCode_ != 0; }
  [[nodiscard]] uint16_t ErrorCode() const { return errorCode_; }
  // Success, or failure with the first error's code.
  [[nodiscard]] QNSuccess Status() const;
  // Records an error found by a reader (an impossible value); the first one stays.
  void SetError(uint16_t code);
  [[nodiscard]] uint64_t Remaining() const { return stream_.Remaining(); }

  // Writing.
  void WriteByte(uint8_t v);
  void WriteShort(int16_t v);
  void WriteLong(int32_t v);
  void WriteULong(uint32_t v) { WriteLong(static_cast<int32_t>(v)); }
  void WriteDouble(double v);
  void WriteString(std::string_view s);
  void WriteBlock(std::span<const uint8_t> bytes);
  void WriteBytes(const void* data, size_t n);  // raw, no length
  void WriteHeader(const QNFormatHeader& header);

  // Reading: false (and the output zeroed) once the archive is in error.
  bool ReadByte(uint8_t& v);
  bool ReadShort(int16_t& v);
  bool ReadLong(int32_t& v);
  bool ReadULong(uint32_t& v);
  bool ReadDouble(double& v);
  bool ReadString(QNString& s);
  bool ReadBlock(std::vector<uint8_t>& bytes);
  bool ReadBytes(void* data, size_t n);  // raw, no length
  // Reads a 4-byte count of items that take at least minItemBytes each and
  // refuses (sticky error kQNArchiveBadCount) a count the stream cannot hold.
  bool ReadCount(uint32_t& n, size_t minItemBytes);
  // Same, for a count stored in 2 bytes (unsigned) or 1 byte.
  bool ReadShortCount(uint16_t& n, size_t minItemBytes);
  bool ReadByteCount(uint8_t& n, size_t minItemBytes);
  // Refuses a count the stream cannot hold; for counts read in other widths.
  bool CheckCount(uint64_t n, size_t minItemBytes);

  // Reads a format header, checks its name against expectedName and its
  // version against currentVersion (newer is refused). On success the header
  // becomes the archive's current header, visible to nested readers.
  QNSuccess ReadHeader(std::string_view expectedName, double currentVersion, QNFormatHeader& out);
  // Reads a header whatever its name (for dumps and tools); still sticky.
  QNSuccess ReadAnyHeader(QNFormatHeader& out);

  // The header most recently read or written through this archive.
  [[nodiscard]] const QNFormatHeader& CurrentHeader() const { return header_; }
  [[nodiscard]] int32_t CurrentVersion() const { return header_.Thousandths(); }
  void SetCurrentHeader(const QNFormatHeader& h) { header_ = h; }

 private:
  bool Take(void* dst, size_t n);

  QNByteStream& stream_;
  Direction direction_;
  int mode_;
  uint16_t errorCode_ = 0;
  QNFormatHeader header_;
};
