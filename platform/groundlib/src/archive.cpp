// QNArchive: little-endian field transfer with a sticky error, and the
// format header.
#include "groundlib/archive.h"

#include <bit>
#include <cmath>
#include <cstring>

// Moves fixed-width fields, counted strings and blocks, and a three-part header between memory and
// a byte stream, copying host bytes as they are, which gives a little-endian layout only on a
// little-endian host. Reads of fields funnel through Take and writes through WriteBytes, and both
// do nothing to the stream once an error is recorded. Callers can therefore run a series of
// transfers and test the status once at the end. Lengths and counts are checked against the bytes
// left before memory is sized from them.
static_assert(std::endian::native == std::endian::little,
              "archive transfer assumes a little-endian host");

int32_t QNVersionThousandths(double version) {
  // The limit keeps the product within int32_t: 2.0e6 becomes 2,000,000,000, below 2,147,483,647.
  // No accepted version can yield INT32_MIN, so it is free to mean invalid.
  if (!std::isfinite(version) || version > 2.0e6 || version < -2.0e6) return INT32_MIN;
  return static_cast<int32_t>(std::llround(version * 1000.0));
}

namespace {
// "Doc V2.1" gives "Doc", while "Doc Vx" and "Doc V" come back whole.
std::string_view StemBeforeVersion(std::string_view name) {
  size_t p = name.rfind(" V");
  if (p == std::string_view::npos) return name;
  // Only a trailing " V<digits>[.<digits>]" counts as a version mark.
  std::string_view rest = name.substr(p + 2);
  if (rest.empty() || rest.find_first_not_of("0123456789.") != std::string_view::npos) return name;
  return name.substr(0, p);
}
}  // namespace

// The version mark is dropped from both sides, so "Doc V1" matches "Doc V2"; the numeric version
// is compared separately in ReadHeader.
bool QNFormatNamesMatch(std::string_view stored, std::string_view expected) {
  return StemBeforeVersion(stored) == StemBeforeVersion(expected);
}

QNArchive::QNArchive(QNByteStream& stream, Direction direction, int mode)
    : stream_(stream), direction_(direction), mode_(mode) {}

QNSuccess QNArchive::Status() const {
  return errorCode_ == 0 ? QNSuccess::Ok() : QNSuccess::Fail(errorCode_);
}

void QNArchive::SetError(uint16_t code) {
  // The first error wins, so later failures can't hide the cause. A code of 0 would read as no
  // error, hence the substitute.
  if (errorCode_ == 0) errorCode_ = code ? code : static_cast<uint16_t>(kQNArchiveBadValue);
}

void QNArchive::WriteBytes(const void* data, size_t n) {
  if (HasError()) return;
  if (n && !stream_.Write(data, n)) SetError(kQNArchiveWriteFailed);
}

void QNArchive::WriteByte(uint8_t v) { WriteBytes(&v, 1); }
void QNArchive::WriteShort(int16_t v) { WriteBytes(&v, 2); }
void QNArchive::WriteLong(int32_t v) { WriteBytes(&v, 4); }
void QNArchive::WriteDouble(double v) { WriteBytes(&v, 8); }

void QNArchive::WriteString(std::string_view s) {
  // The length prefix is a signed 32-bit value, so a longer text is refused before anything is
  // written.
  if (s.size() > INT32_MAX) {
    SetError(kQNArchiveBadCount);
    return;
  }
  WriteLong(static_cast<int32_t>(s.size()));
  WriteBytes(s.data(), s.size());
}

void QNArchive::WriteBlock(std::span<const uint8_t> bytes) {
  if (bytes.size() > INT32_MAX) {
    SetError(kQNArchiveBadCount);
    return;
  }
  WriteLong(static_cast<int32_t>(bytes.size()));
  WriteBytes(bytes.data(), bytes.size());
}

void QNArchive::WriteHeader(const QNFormatHeader& header) {
  WriteString(header.versionText);
  WriteString(header.formatName);
  WriteDouble(header.version);
  header_ = header;
}

bool QNArchive::Take(void* dst, size_t n) {
  if (HasError()) {
    // The target is zeroed on failure, so a caller that ignores the result sees 0 and not leftover
    // or partly read bytes.
    std::memset(dst, 0, n);
    return false;
  }
  size_t got = stream_.Read(dst, n);
  if (got != n) {
    std::memset(dst, 0, n);
    SetError(kQNArchiveTruncated);
    return false;
  }
  return true;
}

bool QNArchive::ReadBytes(void* data, size_t n) {
  if (!CheckCount(n, 1)) {
    std::memset(data, 0, n);
    return false;
  }
  return Take(data, n);
}

bool QNArchive::ReadByte(uint8_t& v) { return Take(&v, 1); }
bool QNArchive::ReadShort(int16_t& v) { return Take(&v, 2); }
bool QNArchive::ReadLong(int32_t& v) { return Take(&v, 4); }
bool QNArchive::ReadULong(uint32_t& v) { return Take(&v, 4); }
bool QNArchive::ReadDouble(double& v) { return Take(&v, 8); }

bool QNArchive::CheckCount(uint64_t n, size_t minItemBytes) {
  if (HasError()) return false;
  uint64_t left = stream_.Remaining();
  // A count of items that need no bytes (minItemBytes 0) is still bounded, so
  // that no reader loops or allocates without limit on a hostile count.
  uint64_t per = minItemBytes ? minItemBytes : 1;
  // Dividing avoids the overflow that n * per could cause. With 10 bytes left and 4 per item the
  // limit is 2, so a count of 3 is refused.
  if (n > left / per) {
    SetError(kQNArchiveBadCount);
    return false;
  }
  return true;
}

bool QNArchive::ReadCount(uint32_t& n, size_t minItemBytes) {
  if (!ReadULong(n)) return false;
  if (!CheckCount(n, minItemBytes)) {
    // A refused count becomes 0, so a loop over it runs no times.
    n = 0;
    return false;
  }
  return true;
}

bool QNArchive::ReadShortCount(uint16_t& n, size_t minItemBytes) {
  if (!Take(&n, 2)) return false;
  if (!CheckCount(n, minItemBytes)) {
    n = 0;
    return false;
  }
  return true;
}

bool QNArchive::ReadByteCount(uint8_t& n, size_t minItemBytes) {
  if (!Take(&n, 1)) return false;
  if (!CheckCount(n, minItemBytes)) {
    n = 0;
    return false;
  }
  return true;
}

bool QNArchive::ReadString(QNString& s) {
  s.Empty();
  int32_t n = 0;
  if (!ReadLong(n)) return false;
  // The sign is tested first because -1 would turn into a huge unsigned count. After a CheckCount
  // failure the SetError below changes nothing.
  if (n < 0 || !CheckCount(static_cast<uint64_t>(n), 1)) {
    SetError(kQNArchiveBadCount);
    return false;
  }
  s.str().resize(static_cast<size_t>(n));
  if (!Take(s.str().data(), static_cast<size_t>(n))) {
    s.Empty();
    return false;
  }
  return true;
}

bool QNArchive::ReadBlock(std::vector<uint8_t>& bytes) {
  bytes.clear();
  int32_t n = 0;
  if (!ReadLong(n)) return false;
  if (n < 0 || !CheckCount(static_cast<uint64_t>(n), 1)) {
    SetError(kQNArchiveBadCount);
    return false;
  }
  bytes.resize(static_cast<size_t>(n));
  if (!Take(bytes.data(), bytes.size())) {
    bytes.clear();
    return false;
  }
  return true;
}

QNSuccess QNArchive::ReadAnyHeader(QNFormatHeader& out) {
  out = QNFormatHeader{};
  ReadString(out.versionText);
  ReadString(out.formatName);
  ReadDouble(out.version);
  // One test covers the three reads, since a failed one makes those after it fail too.
  if (HasError()) return Status();
  if (QNVersionThousandths(out.version) == INT32_MIN) {
    SetError(kQNArchiveBadValue);
    return Status();
  }
  return QNSuccess::Ok();
}

QNSuccess QNArchive::ReadHeader(std::string_view expectedName, double currentVersion,
                                QNFormatHeader& out) {
  QNSuccess s = ReadAnyHeader(out);
  if (s.IsFailure()) return s;
  if (!QNFormatNamesMatch(out.formatName.view(), expectedName)) {
    SetError(kQNArchiveWrongFormat);
    return Status();
  }
  // Compared in thousandths, so rounding noise in the doubles can't make an equal version look
  // newer. Older versions are accepted.
  if (out.Thousandths() > QNVersionThousandths(currentVersion)) {
    SetError(kQNArchiveNewerVersion);
    return Status();
  }
  // Stored only after the name and version checks pass.
  header_ = out;
  return QNSuccess::Ok();
}
