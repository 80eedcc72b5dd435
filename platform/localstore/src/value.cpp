// Typed values: calendar arithmetic, text forms, equality and stored form.
#include "localstore/value.h"

#include <chrono>

// Converts typed values between calendar fields, text and the archive form, and compares them.
// Dates are day counts from 1899-12-30 and times are seconds of the day; a date-time holds both as
// separate members. The type code decides which member counts, so ToText, operator==, Write and
// Read each switch on it, and a new type needs a case in them as well as here. Read uses this
// check before it turns a stored code into a type.
bool QNLSIsKnownType(int32_t code) {
  switch (code) {
    case kQNLSNone: case kQNLSEmpty: case kQNLSBoolean: case kQNLSLongValue: case kQNLSText:
    case kQNLSInteger: case kQNLSNumber: case kQNLSDate: case kQNLSTime: case kQNLSDateTime:
      return true;
    default:
      return false;
  }
}

namespace {
constexpr std::chrono::sys_days kEpoch{std::chrono::year{1899} / std::chrono::December / 30};
}

// Counts days from the epoch, so 1899-12-30 is 0, 1900-01-01 is 2 and 2023-07-14 is 45121. The
// month must be 1 to 12. A day past the month's end runs on into the next month: 2023-02-30 gives
// the same number as 2023-03-02, so callers that need real dates must check first.
int32_t QNLSDaysFromCivil(int year, unsigned month, unsigned day) {
  using namespace std::chrono;
  const sys_days d{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
  return static_cast<int32_t>((d - kEpoch).count());
}

// The inverse of QNLSDaysFromCivil for real dates; negative counts give dates before the epoch.
void QNLSCivilFromDays(int32_t days, int& year, unsigned& month, unsigned& day) {
  using namespace std::chrono;
  const year_month_day ymd{kEpoch + std::chrono::days{days}};
  year = static_cast<int>(ymd.year());
  month = static_cast<unsigned>(ymd.month());
  day = static_cast<unsigned>(ymd.day());
}

// Does no range check: 23:59:58 gives 86398, but hour 24 gives 86400, which is outside the day.
int32_t QNLSSecondsFromClock(unsigned hour, unsigned minute, unsigned second) {
  return static_cast<int32_t>(hour * 3600u + minute * 60u + second);
}

namespace {
QNString DateText(int32_t days) {
  int y = 0;
  unsigned m = 0, d = 0;
  QNLSCivilFromDays(days, y, m, d);
  return QNString::Format("%04d-%02u-%02u", y, m, d);
}
QNString TimeText(int32_t secs) {
  // Wraps any count into one day. The remainder of a negative number is negative in C++, hence the
  // added day and second remainder: -1 becomes 86399 and prints as 23:59:59, while 90000 prints as
  // 01:00:00.
  const int64_t s = ((static_cast<int64_t>(secs) % 86400) + 86400) % 86400;
  return QNString::Format("%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                          static_cast<int>(s % 60));
}
}  // namespace

QNString QNLSValue::ToText() const {
  switch (type_) {
    case kQNLSBoolean: return i_ ? "1" : "0";
    case kQNLSText: case kQNLSLongValue: return s_;
    case kQNLSInteger: return QNString::FromLong(i_);
    case kQNLSNumber: return QNString::FromDouble(d_);
    case kQNLSDate: return DateText(DateDays());
    case kQNLSTime: return TimeText(t_);
    case kQNLSDateTime: return DateText(DateDays()) + " " + TimeText(t_);
    default: return QNString();
  }
}

bool operator==(const QNLSValue& a, const QNLSValue& b) {
  // Types are compared first, so the integer 1 and the number 1.0 are unequal, as are a text and a
  // long value with the same characters.
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case kQNLSBoolean: return (a.i_ != 0) == (b.i_ != 0);
    case kQNLSText: case kQNLSLongValue: return a.s_ == b.s_;
    case kQNLSInteger: case kQNLSDate: return a.i_ == b.i_;
    // Plain floating-point equality: -0 equals +0, and a NaN is not equal even to itself.
    case kQNLSNumber: return a.d_ == b.d_;
    case kQNLSTime: return a.t_ == b.t_;
    case kQNLSDateTime: return a.i_ == b.i_ && a.t_ == b.t_;
    default: return true;
  }
}

void QNLSValue::Write(QNArchive& ar) const {
  ar.WriteLong(type_);
  switch (type_) {
    case kQNLSBoolean: ar.WriteByte(i_ ? 1 : 0); break;
    case kQNLSText: case kQNLSLongValue: ar.WriteString(s_); break;
    case kQNLSInteger:
      // The low half goes first, then the high half. The unsigned casts keep the bit pattern of
      // negative values: -12 is written as 0xFFFFFFF4, then 0xFFFFFFFF.
      ar.WriteULong(static_cast<uint32_t>(static_cast<uint64_t>(i_)));
      ar.WriteULong(static_cast<uint32_t>(static_cast<uint64_t>(i_) >> 32));
      break;
    case kQNLSNumber: ar.WriteDouble(d_); break;
    case kQNLSDate: ar.WriteLong(DateDays()); break;
    case kQNLSTime: ar.WriteLong(t_); break;
    case kQNLSDateTime: ar.WriteLong(DateDays()); ar.WriteLong(t_); break;
    default: break;
  }
}

QNSuccess QNLSValue::Read(QNArchive& ar) {
  *this = QNLSValue();
  int32_t code = 0;
  if (!ar.ReadLong(code)) return ar.Status();
  if (!QNLSIsKnownType(code)) {
    ar.SetError(kQNArchiveBadValue);
    return ar.Status();
  }
  // Read into a local value, so a stream that ends halfway leaves this object as the default value
  // set above, not half filled.
  QNLSValue v;
  v.type_ = static_cast<QNLSType>(code);
  switch (v.type_) {
    case kQNLSBoolean: { uint8_t b = 0; ar.ReadByte(b); v.i_ = b ? 1 : 0; break; }
    case kQNLSText: case kQNLSLongValue: ar.ReadString(v.s_); break;
    case kQNLSInteger: {
      uint32_t lo = 0, hi = 0;
      ar.ReadULong(lo);
      ar.ReadULong(hi);
      // The high half is widened before the shift, since shifting a 32-bit value by 32 is
      // undefined.
      v.i_ = static_cast<int64_t>((static_cast<uint64_t>(hi) << 32) | lo);
      break;
    }
    case kQNLSNumber: ar.ReadDouble(v.d_); break;
    case kQNLSDate: { int32_t d = 0; ar.ReadLong(d); v.i_ = d; break; }
    case kQNLSTime: ar.ReadLong(v.t_); break;
    case kQNLSDateTime: { int32_t d = 0; ar.ReadLong(d); v.i_ = d; ar.ReadLong(v.t_); break; }
    default: break;
  }
  if (ar.HasError()) return ar.Status();
  *this = std::move(v);
  return QNSuccess::Ok();
}
