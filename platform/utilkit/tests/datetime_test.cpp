// Tests of the calendar conversions, validity and the archive forms of
// dates, times and date-times.
#include "utilkit/datetime.h"

#include <gtest/gtest.h>

namespace {

TEST(Date, ConvertsBetweenCalendarAndDayCounts) {
  struct Case {
    int year, month, day;
    int32_t days;
  };
  // Day 0 is 1899-12-30 and earlier dates count below zero. 1900-03-01 shows the missing leap day:
  // 2 for January 1, plus 31 and 28 days, gives 61. The last two rows pin both ends of the
  // supported range.
  const Case cases[] = {
      {.year = 1899, .month = 12, .day = 30, .days = 0},
      {.year = 1899, .month = 12, .day = 31, .days = 1},
      {.year = 1899, .month = 12, .day = 29, .days = -1},
      {.year = 1900, .month = 1, .day = 1, .days = 2},
      {.year = 1900, .month = 3, .day = 1, .days = 61},  // 1900 is no leap year
      {.year = 1970, .month = 1, .day = 1, .days = 25569},
      {.year = 2000, .month = 2, .day = 29, .days = 36585},  // 2000 is one
      {.year = 2000, .month = 3, .day = 1, .days = 36586},
      {.year = 2024, .month = 2, .day = 29, .days = 45351},
      {.year = 2024, .month = 12, .day = 31, .days = 45657},
      {.year = 100, .month = 1, .day = 1, .days = QNDate::kFirstDay},
      {.year = 9999, .month = 12, .day = 31, .days = QNDate::kLastDay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    QNDate d = QNDate::FromYMD(c.year, c.month, c.day);
    // A failed ASSERT leaves the whole test, so the rows after it are not tried.
    ASSERT_TRUE(d.IsValid());
    EXPECT_EQ(d.Days(), c.days);
    QNDate back = QNDate::FromDays(c.days);
    EXPECT_EQ(back.Year(), c.year);
    EXPECT_EQ(back.Month(), c.month);
    EXPECT_EQ(back.Day(), c.day);
  }
  // A default-constructed date is day 0, a real date; it is distinct from QNDate::Invalid().
  EXPECT_EQ(QNDate().Days(), 0);
  EXPECT_TRUE(QNDate().IsValid());
}

TEST(Date, ImpossibleDatesAreInvalid) {
  struct Case {
    int year, month, day;
  };
  // Each row breaks one rule: a leap day in a common year, a day or month past its end, a zero
  // month or day, or a year just outside 100 to 9999.
  const Case cases[] = {
      {.year = 1900, .month = 2, .day = 29}, {.year = 2023, .month = 2, .day = 29},
      {.year = 2024, .month = 4, .day = 31}, {.year = 2024, .month = 13, .day = 1},
      {.year = 2024, .month = 0, .day = 1},  {.year = 2024, .month = 1, .day = 0},
      {.year = 99, .month = 12, .day = 31},  {.year = 10000, .month = 1, .day = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    QNDate d = QNDate::FromYMD(c.year, c.month, c.day);
    EXPECT_FALSE(d.IsValid());
    // Year 0 lies outside the supported years, so it can't be confused with the year of a valid
    // date.
    EXPECT_EQ(d.Year(), 0);
  }
  EXPECT_FALSE(QNDate::FromDays(QNDate::kLastDay + 1).IsValid());
  EXPECT_FALSE(QNDate::FromDays(QNDate::kFirstDay - 1).IsValid());
  // Arithmetic obeys the same bounds as construction: a step past the last day gives an invalid
  // date.
  EXPECT_FALSE(QNDate::FromDays(QNDate::kLastDay).AddDays(1).IsValid());
}

TEST(Date, DifferencesAndWeekdays) {
  QNDate a = QNDate::FromYMD(2024, 2, 28);
  QNDate b = QNDate::FromYMD(2024, 3, 1);
  // February 29 lies between the two dates, so the distance is 2; in a common year it would be 1.
  EXPECT_EQ(b.DaysSince(a), 2);
  EXPECT_EQ(a.DaysSince(b), -2);
  EXPECT_EQ(a.AddDays(2), b);
  EXPECT_LT(a, b);
  // Weekdays run from 0 for Sunday to 6 for Saturday, which matches (days + 6) modulo 7: day 0
  // gives 6, and 1899-12-24, day -6, gives 0.
  EXPECT_EQ(QNDate().DayOfWeek(), 6);                          // 1899-12-30, a Saturday
  EXPECT_EQ(QNDate::FromYMD(2024, 1, 1).DayOfWeek(), 1);       // a Monday
  EXPECT_EQ(QNDate::FromYMD(1899, 12, 24).DayOfWeek(), 0);     // a Sunday before day 0
}

TEST(Time, PartsAndValidity) {
  QNTime t = QNTime::FromHMS(9, 5, 7);
  ASSERT_TRUE(t.IsValid());
  EXPECT_EQ(t.Seconds(), 9 * 3600 + 5 * 60 + 7);
  EXPECT_EQ(t.Hour(), 9);
  EXPECT_EQ(t.Minute(), 5);
  EXPECT_EQ(t.Second(), 7);
  // 86399 is the last second of a day; 24:00:00 and second 86400 are refused, not carried into the
  // next day.
  EXPECT_EQ(QNTime::FromHMS(23, 59, 59).Seconds(), 86399);
  EXPECT_FALSE(QNTime::FromHMS(24, 0, 0).IsValid());
  EXPECT_FALSE(QNTime::FromHMS(12, 60, 0).IsValid());
  EXPECT_FALSE(QNTime::FromHMS(-1, 0, 0).IsValid());
  EXPECT_FALSE(QNTime::FromSeconds(86400).IsValid());
}

TEST(DateTime, SecondArithmeticCrossesDaysAndYears) {
  QNDateTime end = QNDateTime::FromParts(1999, 12, 31, 23, 59, 30);
  QNDateTime next = end.AddSeconds(45);
  // 23:59:30 is second 86370; adding 45 gives 86415, which is one day and 15 seconds, so the carry
  // also changes the month and year.
  EXPECT_EQ(next, QNDateTime::FromParts(2000, 1, 1, 0, 0, 15));
  EXPECT_EQ(next.AddSeconds(-45), end);
  // Going below day 0 must borrow a whole day: second -1 becomes day -1 with second 86399, not day
  // 0 with a negative time.
  EXPECT_EQ(QNDateTime().AddSeconds(-1), QNDateTime::FromParts(1899, 12, 29, 23, 59, 59));
  EXPECT_FALSE(QNDateTime::FromParts(9999, 12, 31, 23, 59, 59).AddSeconds(1).IsValid());
}

TEST(DateTimeArchive, RoundTripsIncludingInvalidValues) {
  QNMemoryStream stream;
  {
    QNArchive out(stream, QNArchive::Direction::Store);
    QNWriteDate(out, QNDate::FromYMD(2024, 2, 29));
    QNWriteTime(out, QNTime::FromHMS(13, 14, 15));
    QNWriteDateTime(out, QNDateTime::FromParts(1899, 12, 30, 0, 0, 1));
    // Invalid values are stored like others, in four bytes each and without putting the archive
    // into error.
    QNWriteDate(out, QNDate::Invalid());
    QNWriteTime(out, QNTime::Invalid());
    ASSERT_TRUE(out.Status().IsSuccess());
  }
  EXPECT_EQ(stream.Bytes().size(), 4u + 4u + 8u + 4u + 4u);
  // Day 0 plus one second: date 0 and time 1, little-endian.
  const uint8_t dt[] = {0, 0, 0, 0, 1, 0, 0, 0};
  // Offset 8 skips the date and the time written first, four bytes each.
  EXPECT_TRUE(std::equal(std::begin(dt), std::end(dt), stream.Bytes().begin() + 8));
  stream.Rewind();
  QNArchive in(stream, QNArchive::Direction::Load);
  QNDate d, bad;
  QNTime t, badTime;
  QNDateTime dtv;
  // Values are read back in the order they were written, since the fixed-size fields leave no room
  // for a type mark.
  ASSERT_TRUE(QNReadDate(in, d));
  ASSERT_TRUE(QNReadTime(in, t));
  ASSERT_TRUE(QNReadDateTime(in, dtv));
  ASSERT_TRUE(QNReadDate(in, bad));
  ASSERT_TRUE(QNReadTime(in, badTime));
  EXPECT_EQ(d, QNDate::FromYMD(2024, 2, 29));
  EXPECT_EQ(t, QNTime::FromHMS(13, 14, 15));
  EXPECT_EQ(dtv, QNDateTime::FromParts(1899, 12, 30, 0, 0, 1));
  // The read itself succeeded above: a stored invalid value is legitimate data, unlike the
  // out-of-range numbers of the next test.
  EXPECT_FALSE(bad.IsValid());
  EXPECT_FALSE(badTime.IsValid());
}

TEST(DateTimeArchive, RefusesImpossibleAndTruncatedValues) {
  struct Case {
    const char* name;
    int32_t stored;
    bool isDate;
  };
  const Case cases[] = {
      {.name = "day after 9999-12-31", .stored = QNDate::kLastDay + 1, .isDate = true},
      {.name = "day before 0100-01-01", .stored = QNDate::kFirstDay - 1, .isDate = true},
      {.name = "second 86400", .stored = 86400, .isDate = false},
      {.name = "second -2", .stored = -2, .isDate = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNMemoryStream stream;
    {
      QNArchive out(stream, QNArchive::Direction::Store);
      // Writing the bare number puts values into the stream that no valid date or time holds.
      out.WriteLong(c.stored);
    }
    stream.Rewind();
    QNArchive in(stream, QNArchive::Direction::Load);
    // Recognisable starting values let the checks below show that a refused read leaves its target
    // alone.
    QNDate d = QNDate::FromYMD(2001, 1, 1);
    QNTime t = QNTime::FromHMS(1, 2, 3);
    EXPECT_FALSE(c.isDate ? QNReadDate(in, d) : QNReadTime(in, t));
    EXPECT_EQ(in.ErrorCode(), kQNArchiveBadValue);
    EXPECT_EQ(d, QNDate::FromYMD(2001, 1, 1));
    EXPECT_EQ(t, QNTime::FromHMS(1, 2, 3));
  }
  // Three bytes can't fill even the four-byte date half, so the error is truncation and not a bad
  // value.
  QNMemoryStream shortStream(std::vector<uint8_t>{1, 2, 3});
  QNArchive in(shortStream, QNArchive::Direction::Load);
  QNDateTime v = QNDateTime::FromParts(2000, 1, 1);
  EXPECT_FALSE(QNReadDateTime(in, v));
  EXPECT_EQ(in.ErrorCode(), kQNArchiveTruncated);
  EXPECT_EQ(v, QNDateTime::FromParts(2000, 1, 1));
}

}  // namespace
