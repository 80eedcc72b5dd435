// Dates, times and date-times in the forms the system stores.
//
// A date is a count of days since 1899-12-30 (day 0), a time a count of
// seconds since midnight, a date-time both. Valid dates run from 0100-01-01
// to 9999-12-31 in the proleptic Gregorian calendar; a date or time built
// from impossible parts is invalid (IsValid false) and its parts read as 0.
// Default-constructed values are day 0 and midnight, both valid.
//
// Archive forms (little-endian):
//   | value     | bytes | layout                                   |
//   |-----------|-------|------------------------------------------|
//   | date      | 4     | long: days since 1899-12-30              |
//   | time      | 4     | long: seconds since midnight             |
//   | date-time | 8     | the date, then the time                  |
// An invalid value is stored as its marker and reads back invalid; any other
// out-of-range number is refused with kQNArchiveBadValue.
#pragma once

#include <compare>
#include <cstdint>
#include <limits>

#include "groundlib/archive.h"

class QNDate {
 public:
  static constexpr int32_t kInvalidDays = std::numeric_limits<int32_t>::min();
  static constexpr int32_t kFirstDay = -657434;  // 0100-01-01
  static constexpr int32_t kLastDay = 2958465;   // 9999-12-31

  constexpr QNDate() = default;
  [[nodiscard]] static QNDate FromYMD(int year, int month, int day);
  [[nodiscard]] static QNDate FromDays(int32_t days);  // invalid outside the range
  [[nodiscard]] static constexpr QNDate Invalid() { return QNDate(kInvalidDays); }
  // Today by the clock (QNClock).
  [[nodiscard]] static QNDate Today();

  [[nodiscard]] constexpr bool IsValid() const { return days_ >= kFirstDay && days_ <= kLastDay; }
  [[nodiscard]] constexpr int32_t Days() const { return days_; }
  [[nodiscard]] int Year() const;
  [[nodiscard]] int Month() const;  // 1 to 12
  [[nodiscard]] int Day() const;    // 1 to 31
  // 0 Sunday to 6 Saturday; -1 when invalid.
  [[nodiscard]] int DayOfWeek() const;
  [[nodiscard]] QNDate AddDays(int32_t n) const { return IsValid() ? FromDays(days_ + n) : *this; }
  // Whole days from `earlier` to this date (negative when this is earlier).
  [[nodiscard]] int32_t DaysSince(QNDate earlier) const { return days_ - earlier.days_; }

  constexpr auto operator<=>(const QNDate&) const = default;

 private:
  constexpr explicit QNDate(int32_t days) : days_(days) {}
  int32_t days_ = 0;
};

class QNTime {
 public:
  static constexpr int32_t kInvalidSeconds = -1;
  static constexpr int32_t kSecondsPerDay = 86400;

  constexpr QNTime() = default;
  [[nodiscard]] static QNTime FromHMS(int hour, int minute, int second);
  [[nodiscard]] static QNTime FromSeconds(int32_t seconds);  // invalid outside a day
  [[nodiscard]] static constexpr QNTime Invalid() { return QNTime(kInvalidSeconds); }
  // The time of day by the clock (QNClock).
  [[nodiscard]] static QNTime Now();

  [[nodiscard]] constexpr bool IsValid() const { return seconds_ >= 0 && seconds_ < kSecondsPerDay; }
  [[nodiscard]] constexpr int32_t Seconds() const { return seconds_; }
  [[nodiscard]] int Hour() const { return IsValid() ? seconds_ / 3600 : 0; }
  [[nodiscard]] int Minute() const { return IsValid() ? seconds_ / 60 % 60 : 0; }
  [[nodiscard]] int Second() const { return IsValid() ? seconds_ % 60 : 0; }

  constexpr auto operator<=>(const QNTime&) const = default;

 private:
  constexpr explicit QNTime(int32_t seconds) : seconds_(seconds) {}
  int32_t seconds_ = 0;
};

class QNDateTime {
 public:
  constexpr QNDateTime() = default;
  constexpr QNDateTime(QNDate date, QNTime time) : date_(date), time_(time) {}
  [[nodiscard]] static QNDateTime FromParts(int year, int month, int day, int hour = 0,
                                            int minute = 0, int second = 0);
  // Now by the clock (QNClock).
  [[nodiscard]] static QNDateTime Now();

  [[nodiscard]] constexpr bool IsValid() const { return date_.IsValid() && time_.IsValid(); }
  [[nodiscard]] constexpr QNDate Date() const { return date_; }
  [[nodiscard]] constexpr QNTime Time() const { return time_; }
  // Seconds since 1899-12-30 00:00:00; meaningful only when valid.
  [[nodiscard]] int64_t TotalSeconds() const;
  [[nodiscard]] static QNDateTime FromTotalSeconds(int64_t seconds);
  [[nodiscard]] QNDateTime AddSeconds(int64_t n) const;

  constexpr auto operator<=>(const QNDateTime&) const = default;

 private:
  QNDate date_;
  QNTime time_;
};

void QNWriteDate(QNArchive& ar, QNDate date);
void QNWriteTime(QNArchive& ar, QNTime time);
void QNWriteDateTime(QNArchive& ar, QNDateTime value);
// Reads into `out`; false (and `out` unchanged) on a short read or an
// impossible value, with the archive's sticky error set.
bool QNReadDate(QNArchive& ar, QNDate& out);
bool QNReadTime(QNArchive& ar, QNTime& out);
bool QNReadDateTime(QNArchive& ar, QNDateTime& out);
