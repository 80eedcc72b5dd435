// Calendar conversions of dates (days since 1899-12-30), times and
// date-times, and their archive forms.
#include "utilkit/datetime.h"

#include "utilkit/clock.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (the era-based method,
// exact for every year of the valid range).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February are counted as the last months of the previous year, so a leap day ends
  // the shifted year and needs no case of its own. 1970-01-01 becomes year 1969 with doy 306, era
  // 4 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are lowered by 399 first to round down: year
  // -1 falls in era -1, which keeps yoe within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // With March as month 0, (153 * month + 2) / 5 yields the days before each month: 0, 31, 61, 92
  // and so on.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int year, month, day;
};

// Undoes DaysFromCivil step by step with the same March-based year, so the two must change
// together.
constexpr Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The leap days are taken out before dividing by 365. On the last day of an era, 146096 - 100 +
  // 4 - 1 = 145999, which gives year 399 and not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// Day 0 of the stored form.
constexpr int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);
static_assert(DaysFromCivil(1970, 1, 1) == 0);
// These two assertions tie the declared range limits to the conversion, so changing either one
// alone stops the build.
static_assert(DaysFromCivil(100, 1, 1) - kEpochOffset == QNDate::kFirstDay);
static_assert(DaysFromCivil(9999, 12, 31) - kEpochOffset == QNDate::kLastDay);

constexpr bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already lie in 1..12, as it indexes the table unchecked.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

Civil CivilOf(QNDate d) { return CivilFromDays(d.Days() + kEpochOffset); }

}  // namespace

QNDate QNDate::FromYMD(int year, int month, int day) {
  // The month is tested before DaysInMonth is called, and the short-circuit keeps a bad month away
  // from its table. 2023-02-29 passes the month test and fails on the day.
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return Invalid();
  return QNDate(static_cast<int32_t>(DaysFromCivil(year, month, day) - kEpochOffset));
}

QNDate QNDate::FromDays(int32_t days) {
  return days >= kFirstDay && days <= kLastDay ? QNDate(days) : Invalid();
}

QNDate QNDate::Today() { return QNClock::Now().Date(); }

int QNDate::Year() const { return IsValid() ? CivilOf(*this).year : 0; }
int QNDate::Month() const { return IsValid() ? CivilOf(*this).month : 0; }
int QNDate::Day() const { return IsValid() ? CivilOf(*this).day : 0; }

// Sunday is 0 and Saturday 6, with -1 for an invalid date.
int QNDate::DayOfWeek() const {
  if (!IsValid()) return -1;
  // Day 0 (1899-12-30) was a Saturday.
  int w = static_cast<int>((static_cast<int64_t>(days_) + 6) % 7);
  // The remainder is negative for dates well before day 0: day -7 gives -1, corrected to 6, again
  // a Saturday.
  return w < 0 ? w + 7 : w;
}

QNTime QNTime::FromHMS(int hour, int minute, int second) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return Invalid();
  return QNTime(hour * 3600 + minute * 60 + second);
}

QNTime QNTime::FromSeconds(int32_t seconds) {
  return seconds >= 0 && seconds < kSecondsPerDay ? QNTime(seconds) : Invalid();
}

QNTime QNTime::Now() { return QNClock::Now().Time(); }

QNDateTime QNDateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
  return QNDateTime(QNDate::FromYMD(year, month, day), QNTime::FromHMS(hour, minute, second));
}

QNDateTime QNDateTime::Now() { return QNClock::Now(); }

int64_t QNDateTime::TotalSeconds() const {
  // Widened before multiplying, because 45000 days already make 3888000000 seconds, too many for
  // 32 bits.
  return static_cast<int64_t>(date_.Days()) * QNTime::kSecondsPerDay + time_.Seconds();
}

QNDateTime QNDateTime::FromTotalSeconds(int64_t seconds) {
  int64_t days = seconds / QNTime::kSecondsPerDay;
  int64_t rest = seconds % QNTime::kSecondsPerDay;
  // A negative remainder is borrowed from the day before, so the time part stays in 0..86399: -1
  // second becomes day -1 at 23:59:59.
  if (rest < 0) {
    rest += QNTime::kSecondsPerDay;
    --days;
  }
  // The range is tested in 64 bits, before the cast could wrap a huge day number into a valid one.
  if (days < QNDate::kFirstDay || days > QNDate::kLastDay)
    return QNDateTime(QNDate::Invalid(), QNTime::Invalid());
  return QNDateTime(QNDate::FromDays(static_cast<int32_t>(days)),
                    QNTime::FromSeconds(static_cast<int32_t>(rest)));
}

// An invalid value is returned unchanged, and a sum outside the date range comes back invalid from
// FromTotalSeconds.
QNDateTime QNDateTime::AddSeconds(int64_t n) const {
  if (!IsValid()) return *this;
  return FromTotalSeconds(TotalSeconds() + n);
}

void QNWriteDate(QNArchive& ar, QNDate date) { ar.WriteLong(date.Days()); }
void QNWriteTime(QNArchive& ar, QNTime time) { ar.WriteLong(time.Seconds()); }
void QNWriteDateTime(QNArchive& ar, QNDateTime value) {
  QNWriteDate(ar, value.Date());
  QNWriteTime(ar, value.Time());
}

// True means that a value was read, not that the date is valid: the invalid marker is a legal
// stored value. On failure out keeps its old value.
bool QNReadDate(QNArchive& ar, QNDate& out) {
  int32_t days = 0;
  if (!ar.ReadLong(days)) return false;
  if (days == QNDate::kInvalidDays) {
    out = QNDate::Invalid();
    return true;
  }
  QNDate d = QNDate::FromDays(days);
  if (!d.IsValid()) {
    ar.SetError(kQNArchiveBadValue);
    return false;
  }
  out = d;
  return true;
}

bool QNReadTime(QNArchive& ar, QNTime& out) {
  int32_t seconds = 0;
  if (!ar.ReadLong(seconds)) return false;
  if (seconds == QNTime::kInvalidSeconds) {
    out = QNTime::Invalid();
    return true;
  }
  QNTime t = QNTime::FromSeconds(seconds);
  if (!t.IsValid()) {
    ar.SetError(kQNArchiveBadValue);
    return false;
  }
  out = t;
  return true;
}

bool QNReadDateTime(QNArchive& ar, QNDateTime& out) {
  QNDate d;
  QNTime t;
  // The date comes first, as QNWriteDateTime stores it; out is assigned only when both halves were
  // read.
  if (!QNReadDate(ar, d) || !QNReadTime(ar, t)) return false;
  out = QNDateTime(d, t);
  return true;
}
