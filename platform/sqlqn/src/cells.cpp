// Value conversion into the binding forms: one function that writes a cell of
// a packet, one that hands a value out in chunks.
#include "cells.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

#pragma pack(push, 1)
// Rows lie back to back at the fixed stride, so the struct sizes are part of the buffer contract,
// and the assertion below stops the build if one drifts.
struct DateStruct { int16_t year; uint16_t month, day; };
struct TimeStruct { uint16_t hour, minute, second; };
#pragma pack(pop)
// Needs no packing: six 16-bit fields fill 12 bytes, so the 32-bit fraction falls on its natural
// offset and the total is 16.
struct TimestampStruct { int16_t year; uint16_t month, day, hour, minute, second; uint32_t fraction; };
static_assert(sizeof(DateStruct) == 6 && sizeof(TimeStruct) == 6 && sizeof(TimestampStruct) == 16,
              "the date and time forms are the ODBC structures");

// The text form of a number or a value, into scratch when it must be made.
std::string_view TextOf(const QNSqnValue& v, char (&scratch)[40]) {
  // The result points into scratch or into the value's own bytes, so both must outlive it. 40
  // characters hold the longest 64-bit integer (20) and the shortest round-trip form of a double
  // (at most 24).
  switch (v.kind) {
    case QNSqnValue::Kind::Int: {
      auto r = std::to_chars(scratch, scratch + sizeof scratch, v.i);
      return {scratch, static_cast<size_t>(r.ptr - scratch)};
    }
    case QNSqnValue::Kind::Real: {
      auto r = std::to_chars(scratch, scratch + sizeof scratch, v.d);
      return {scratch, static_cast<size_t>(r.ptr - scratch)};
    }
    default:
      return v.bytes;
  }
}

// Blanks at both ends are allowed, but the rest must be consumed entirely: "12.5" stops at the
// point and is refused. The output may already have been written when the answer is false.
bool ParseInteger(std::string_view t, int64_t& out) {
  while (!t.empty() && (t.front() == ' ')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ')) t.remove_suffix(1);
  // std::from_chars accepts a minus sign but no plus sign, so a leading plus is dropped first.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && !t.empty();
}

bool ParseReal(std::string_view t, double& out) {
  while (!t.empty() && (t.front() == ' ')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ')) t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && !t.empty();
}

// The value as an integer; false when it has none (or is not integral).
bool AsInteger(const QNSqnValue& v, int64_t& out) {
  switch (v.kind) {
    case QNSqnValue::Kind::Int: out = v.i; return true;
    case QNSqnValue::Kind::Real:
      // The bounds stay just inside the 64-bit range (about 9.22e18), so llround cannot overflow.
      // Fractions are rounded, halves away from zero: 2.5 becomes 3.
      if (!std::isfinite(v.d) || v.d < -9.2e18 || v.d > 9.2e18) return false;
      out = static_cast<int64_t>(std::llround(v.d));
      return true;
    case QNSqnValue::Kind::Text: {
      // The exact parse comes first because a double would lose digits above 2^53, as in
      // 9007199254740993. Only text such as "12.5" or "1e3" takes the detour through a double.
      if (ParseInteger(v.bytes, out)) return true;
      double d;
      if (!ParseReal(v.bytes, d) || !std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return false;
      out = static_cast<int64_t>(std::llround(d));
      return true;
    }
    default: return false;
  }
}

bool AsReal(const QNSqnValue& v, double& out) {
  switch (v.kind) {
    case QNSqnValue::Kind::Int: out = static_cast<double>(v.i); return true;
    case QNSqnValue::Kind::Real: out = v.d; return true;
    case QNSqnValue::Kind::Text: return ParseReal(v.bytes, out);
    default: return false;
  }
}

// Narrows through the 64-bit form and refuses what does not fit: 40000 fails for a 16-bit cell,
// which is then left untouched. The copy by memcpy makes no demand on the cell's alignment.
template <typename T>
bool PutInteger(char* cell, const QNSqnValue& v) {
  int64_t i;
  if (!AsInteger(v, i) || i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
    return false;
  T t = static_cast<T>(i);
  std::memcpy(cell, &t, sizeof t);
  return true;
}

// Only text values convert. The parsed parts decide what is possible: a full timestamp can fill a
// date or a time cell, but a text with only a time cannot fill a date or timestamp cell.
bool PutDateTime(char* cell, int16_t code, const QNSqnValue& v) {
  if (v.kind != QNSqnValue::Kind::Text) return false;
  QNSqnDateTime dt;
  if (!QNSqnParseDateTime(v.bytes, dt)) return false;
  if (code == kQNBindDate) {
    if (!dt.hasDate) return false;
    DateStruct s{static_cast<int16_t>(dt.year), static_cast<uint16_t>(dt.month), static_cast<uint16_t>(dt.day)};
    std::memcpy(cell, &s, sizeof s);
  } else if (code == kQNBindTime) {
    if (!dt.hasTime) return false;
    TimeStruct s{static_cast<uint16_t>(dt.hour), static_cast<uint16_t>(dt.minute), static_cast<uint16_t>(dt.second)};
    std::memcpy(cell, &s, sizeof s);
  } else {
    if (!dt.hasDate) return false;
    TimestampStruct s{static_cast<int16_t>(dt.year), static_cast<uint16_t>(dt.month),
                      static_cast<uint16_t>(dt.day), static_cast<uint16_t>(dt.hour),
                      static_cast<uint16_t>(dt.minute), static_cast<uint16_t>(dt.second), dt.nanos};
    std::memcpy(cell, &s, sizeof s);
  }
  return true;
}

// Binary values reach a text form as hexadecimal, as ODBC drivers give them.
std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string h;
  h.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    h.push_back(digits[c >> 4]);
    h.push_back(digits[c & 15]);
  }
  return h;
}

// Reads exactly n digits at a position. It checks the bounds itself and leaves the output
// unchanged on failure.
int Digits(std::string_view t, size_t at, size_t n, int& out) {
  if (at + n > t.size()) return 0;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return 0;
    v = v * 10 + (t[i] - '0');
  }
  out = v;
  return 1;
}

bool ParseTime(std::string_view t, size_t at, QNSqnDateTime& dt) {
  // The length test stands before the first separator is read, so the indexing below stays inside
  // the text. Seconds are mandatory: "10:30" is refused.
  if (!Digits(t, at, 2, dt.hour) || t.size() < at + 8 || t[at + 2] != ':' ||
      !Digits(t, at + 3, 2, dt.minute) || t[at + 5] != ':' || !Digits(t, at + 6, 2, dt.second))
    return false;
  size_t p = at + 8;
  if (p < t.size() && t[p] == '.') {
    // The first fraction digit is worth 100,000,000 ns, so ".25" gives 200,000,000 + 50,000,000.
    // After nine digits the scale reaches 0 and further digits add nothing.
    uint32_t scale = 100000000;
    for (++p; p < t.size() && t[p] >= '0' && t[p] <= '9'; ++p, scale /= 10)
      dt.nanos += static_cast<uint32_t>(t[p] - '0') * scale;
  }
  while (p < t.size() && t[p] == ' ') ++p;
  // Seconds up to 61 pass, which leaves room for leap seconds.
  dt.hasTime = dt.hour < 24 && dt.minute < 60 && dt.second < 62;
  return p == t.size() && dt.hasTime;
}

}  // namespace

int32_t QNSqnFixedStride(int16_t binding) {
  switch (binding) {
    case kQNBindShort: return 2;
    case kQNBindTiny:
    case kQNBindBit: return 1;
    case kQNBindLong:
    case kQNBindFloat: return 4;
    case kQNBindDouble: return 8;
    case kQNBindDate:
    case kQNBindTime: return 6;
    case kQNBindTimestamp: return 16;
    // Zero sends callers to the bound width instead. It does not tell a variable form from an
    // unknown code, so QNSqnReadChunk checks for that separately.
    default: return 0;
  }
}

bool QNSqnParseDateTime(std::string_view t, QNSqnDateTime& dt) {
  // Clearing first matters because ParseTime adds to the nanoseconds instead of setting them.
  dt = QNSqnDateTime{};
  // A colon in third place marks a text with only a time; in a date that place holds a digit of
  // the year.
  if (t.size() >= 8 && t[2] == ':') return ParseTime(t, 0, dt);
  if (!Digits(t, 0, 4, dt.year) || t.size() < 10 || t[4] != '-' || !Digits(t, 5, 2, dt.month) ||
      t[7] != '-' || !Digits(t, 8, 2, dt.day))
    return false;
  if (dt.month < 1 || dt.month > 12 || dt.day < 1 || dt.day > 31) return false;
  dt.hasDate = true;
  if (t.size() == 10) return true;
  if (t[10] != ' ' && t[10] != 'T') return false;
  return ParseTime(t, 11, dt);
}

// Answers false only when a variable form was cut. A failed conversion answers true and shows up
// solely in the indicator, so callers must look at both. For null and unavailable values the cell
// keeps its old content.
bool QNSqnWriteCell(const QNSqnBound& b, int32_t row, const QNSqnValue& v) {
  int32_t& ind = b.indicators[row];
  if (v.kind == QNSqnValue::Kind::Null) { ind = kQNSqnNull; return true; }
  if (v.kind == QNSqnValue::Kind::Unavailable) { ind = kQNSqnUnavailable; return true; }
  const int32_t fixed = QNSqnFixedStride(b.code);
  // The row is widened before multiplying so that large packets do not overflow 32 bits.
  char* cell = b.buffer + static_cast<ptrdiff_t>(row) * (fixed ? fixed : b.width);
  bool ok = true;
  switch (b.code) {
    case kQNBindShort: ok = PutInteger<int16_t>(cell, v); break;
    case kQNBindTiny: ok = PutInteger<int8_t>(cell, v); break;
    case kQNBindLong: ok = PutInteger<int32_t>(cell, v); break;
    case kQNBindBit: {
      int64_t i;
      ok = AsInteger(v, i);
      // The integer was rounded before this test, so 0.4 gives 0 and 0.5 gives 1.
      if (ok) *cell = i != 0 ? 1 : 0;
      break;
    }
    case kQNBindFloat:
    case kQNBindDouble: {
      double d;
      ok = AsReal(v, d);
      if (ok && b.code == kQNBindFloat) {
        ok = QNSqnPutFloat(d, cell);
      } else if (ok) {
        std::memcpy(cell, &d, sizeof d);
      }
      break;
    }
    case kQNBindDate:
    case kQNBindTime:
    case kQNBindTimestamp: ok = PutDateTime(cell, b.code, v); break;
    default: {  // text, bytes, numeric text
      char scratch[40];
      std::string hex;
      std::string_view text;
      if (v.kind == QNSqnValue::Kind::Blob && b.code != kQNBindBytes) {
        if (b.code == kQNBindNumeric) { ind = kQNSqnUnavailable; return true; }
        hex = Hex(v.bytes);
        text = hex;
      } else {
        text = TextOf(v, scratch);
      }
      // The parse is only a check that the text is a number. The original text is what gets
      // copied, so digits beyond a double's precision survive.
      if (b.code == kQNBindNumeric && v.kind == QNSqnValue::Kind::Text) {
        double d;
        if (!ParseReal(text, d)) { ind = kQNSqnUnavailable; return true; }
      }
      const bool terminated = b.code != kQNBindBytes;
      // Terminated forms give up one byte for the zero. With width 10, an 11-character text
      // delivers 9 characters and a zero, sets the indicator to 11 and answers false.
      const size_t room = static_cast<size_t>(b.width > 0 ? b.width : 0) - (terminated && b.width > 0 ? 1 : 0);
      const size_t n = std::min(room, text.size());
      if (n) std::memcpy(cell, text.data(), n);
      if (n < static_cast<size_t>(b.width)) cell[n] = '\0';
      ind = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
      return n == text.size();
    }
  }
  ind = ok ? fixed : kQNSqnUnavailable;
  return true;
}

QNSuccess QNSqnReadChunk(const QNSqnValue& v, size_t& offset, int16_t code, char* buffer,
                         int32_t size, int32_t& length) {
  // A null buffer is accepted with size 0, which lets a caller ask for the length alone: nothing
  // is written and the offset does not move.
  if (size < 0 || (size > 0 && !buffer)) return QNSuccess::Fail(kQNSqnError);
  const int32_t fixed = QNSqnFixedStride(code);
  const bool variable = code == kQNBindText || code == kQNBindBytes || code == kQNBindNumeric;
  if (!fixed && !variable) return QNSuccess::Fail(kQNSqnError);
  if (v.kind == QNSqnValue::Kind::Null || v.kind == QNSqnValue::Kind::Unavailable) {
    if (offset > 0) return QNSuccess::Fail(kQNSqnNoData);
    // Nulls and fixed forms have no parts, so offset 1 merely marks them as delivered and the next
    // call answers no data.
    offset = 1;
    if (size > 0) buffer[0] = '\0';
    length = v.kind == QNSqnValue::Kind::Null ? kQNSqnNull : kQNSqnUnavailable;
    return QNSuccess::Ok();
  }
  if (fixed) {
    if (offset > 0) return QNSuccess::Fail(kQNSqnNoData);
    offset = 1;
    if (size < fixed) return QNSuccess::Fail(kQNSqnError);
    // Reuses the cell writer with a packet of one row, so length receives the element size or
    // kQNSqnUnavailable while the status stays a success.
    QNSqnBound one{code, buffer, size, &length};
    QNSqnWriteCell(one, 0, v);
    return QNSuccess::Ok();
  }
  char scratch[40];
  std::string hex;
  std::string_view whole;
  if (v.kind == QNSqnValue::Kind::Blob && code != kQNBindBytes) {
    // The hexadecimal text is rebuilt on each call and the offset counts its digits, not the
    // value's bytes. The binding code must therefore stay the same until the value is finished.
    hex = Hex(v.bytes);
    whole = hex;
  } else {
    whole = TextOf(v, scratch);
  }
  // A value already handed out in full answers "no data"; an empty value is
  // handed out once, as an empty chunk.
  if (offset > whole.size() || (offset == whole.size() && offset > 0)) return QNSuccess::Fail(kQNSqnNoData);
  if (offset == 0 && whole.empty()) {
    offset = 1;
    if (size > 0) buffer[0] = '\0';
    length = 0;
    return QNSuccess::Ok();
  }
  const std::string_view rest = whole.substr(offset);
  const bool terminated = code != kQNBindBytes;
  const size_t room = static_cast<size_t>(size) - (terminated && size > 0 ? 1 : 0);
  const size_t n = std::min(room, rest.size());
  if (n) std::memcpy(buffer, rest.data(), n);
  if (n < static_cast<size_t>(size)) buffer[n] = '\0';
  // Reports what was left before this chunk. Ten characters read as text with size 5 give lengths
  // 10, 6 and 2: the first two calls answer kQNSqnInfo, the third plain success, and a fourth no
  // data.
  length = static_cast<int32_t>(std::min<size_t>(rest.size(), INT32_MAX));
  offset += n;
  if (n < rest.size()) return QNSuccess::Ok(kQNSqnInfo);
  if (whole.empty() || n == 0) offset = whole.size() + 1;
  return QNSuccess::Ok();
}
