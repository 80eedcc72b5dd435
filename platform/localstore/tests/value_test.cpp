// Typed values: text forms, equality and the stored form.
#include <gtest/gtest.h>

#include "localstore/value.h"

// Checks typed values without a table: their text, the day count behind dates, equality, and
// writing to and reading from an archive. Dates are whole days from 1899-12-30 and times are
// seconds of the day, so DateTime(0, 3661) reads as one hour, one minute and one second on day 0.
// The archive tests write through one QNArchive and read through a second one on the same stream,
// so the values must be read in the order they were written.
TEST(LocalstoreValue, TextForms) {
  struct Case { QNLSValue v; const char* text; } cases[] = {
      {QNLSValue(), ""},
      {QNLSValue::Empty(), ""},
      {QNLSValue::Boolean(true), "1"},
      {QNLSValue::Integer(-42), "-42"},
      {QNLSValue::Number(2.5), "2.5"},
      {QNLSValue::Text("abc"), "abc"},
      {QNLSValue::Date(QNLSDaysFromCivil(2024, 2, 29)), "2024-02-29"},
      {QNLSValue::Time(QNLSSecondsFromClock(9, 5, 7)), "09:05:07"},
      {QNLSValue::DateTime(0, 3661), "1899-12-30 01:01:01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.v.ToText(), c.text);
  }
}

TEST(LocalstoreValue, DayCountsFollowTheStoredEpoch) {
  EXPECT_EQ(QNLSDaysFromCivil(1899, 12, 30), 0);
  EXPECT_EQ(QNLSDaysFromCivil(1900, 1, 1), 2);
  int y = 0;
  unsigned m = 0, d = 0;
  // Day 45351 is 2024-02-29, so the way there and back crosses a leap day.
  QNLSCivilFromDays(45351, y, m, d);
  EXPECT_EQ(QNLSDaysFromCivil(y, m, d), 45351);
}

TEST(LocalstoreValue, EqualityNeedsSameTypeAndContent) {
  EXPECT_EQ(QNLSValue::Integer(3), QNLSValue::Integer(3));
  EXPECT_NE(QNLSValue::Integer(3), QNLSValue::Number(3));
  EXPECT_NE(QNLSValue::Text("a"), QNLSValue::LongValue("a"));
  EXPECT_NE(QNLSValue::DateTime(1, 2), QNLSValue::DateTime(1, 3));
  EXPECT_EQ(QNLSValue(), QNLSValue());
  // Both give an empty text, yet "no value" and "empty" stay different values.
  EXPECT_NE(QNLSValue(), QNLSValue::Empty());
}

TEST(LocalstoreValue, StoredFormRoundTripsEveryType) {
  // Picked for the edges: a text longer than a small buffer, a character of two bytes, an integer
  // beyond 32 bits and a day before the epoch.
  const QNLSValue values[] = {QNLSValue(), QNLSValue::Empty(), QNLSValue::Boolean(true),
                              QNLSValue::LongValue(std::string(3000, 'x')), QNLSValue::Text("t\xC3\xA9"),
                              QNLSValue::Integer(-(int64_t{1} << 40)), QNLSValue::Number(-0.125),
                              QNLSValue::Date(-5), QNLSValue::Time(86399), QNLSValue::DateTime(45000, 12)};
  QNMemoryStream stream;
  {
    QNArchive ar(stream, QNArchive::Direction::Store);
    for (const auto& v : values) v.Write(ar);
  }
  QNArchive in(stream, QNArchive::Direction::Load);
  for (const auto& v : values) {
    SCOPED_TRACE(v.Type());
    // Starts with other content, so anything Read failed to replace would show in the comparison.
    QNLSValue back = QNLSValue::Text("stale");
    // Values lie back to back in the stream. After a failed read the next one would start at the
    // wrong byte, so the test stops here.
    ASSERT_TRUE(back.Read(in).IsSuccess());
    EXPECT_EQ(back, v);
  }
  EXPECT_EQ(stream.Remaining(), 0u);
}

TEST(LocalstoreValue, UnknownStoredTypeIsRefused) {
  QNMemoryStream stream;
  {
    QNArchive ar(stream, QNArchive::Direction::Store);
    ar.WriteLong(6);  // no type has this code
  }
  QNArchive in(stream, QNArchive::Direction::Load);
  QNLSValue v = QNLSValue::Integer(1);
  EXPECT_TRUE(v.Read(in).IsFailure());
  EXPECT_EQ(in.ErrorCode(), kQNArchiveBadValue);
  // A failed read leaves no value behind, not the old Integer(1).
  EXPECT_TRUE(v.IsNone());
}
