// Automatic-refresh schedules: when a refresh is due (once, days, hours,
// minutes) on a set clock, copies, and the stored form.
#include "reloadtimer/autorefresh.h"

#include <gtest/gtest.h>

#include <cstring>

#include "utilkit/clock.h"

namespace {

// Pins down when a refresh schedule counts as due, and that copies and the stored form keep its
// values. The due tests share one path: a Schedule is turned into a QNDPAutoRefresh by Make, the
// test clock is set to a chosen moment, and IsRefreshDue is asked. The clock is shared state, so
// it has to be set before the question, and the fixture resets it after each test. The remaining
// tests write schedules to memory streams, read them back, and feed in shortened or altered bytes.
class AutoRefreshTest : public ::testing::Test {
 protected:
  void TearDown() override { QNClock::Reset(); }
};

// Defaults describe a switched-on schedule that repeats hourly from 10 March 2024, 10:05, so a
// test names only the fields it changes. Designated initializers must follow the declaration order
// here.
struct Schedule {
  int32_t on = 1;
  int32_t mode = 0;
  int32_t unit = kQNRefreshUnitHours;
  int32_t period = 1;
  QNDateTime start = QNDateTime::FromParts(2024, 3, 10, 10, 5);
};

// Splits start into its date and its time of day, which the schedule takes through separate
// setters. Fields not named here, such as the mark and the extra value, keep the defaults of a new
// object.
QNDPAutoRefresh Make(const Schedule& s) {
  QNDPAutoRefresh r;
  r.SetOn(s.on);
  r.SetMode(s.mode);
  r.SetUnit(s.unit);
  r.SetPeriod(s.period);
  r.SetDate(s.start.Date());
  r.SetTime(s.start.Time());
  return r;
}

// Keeps every moment in March 2024, so a case differs from its schedule only by day and time.
QNDateTime At(int day, int hour, int minute, int second = 0) {
  return QNDateTime::FromParts(2024, 3, day, hour, minute, second);
}

}  // namespace

TEST_F(AutoRefreshTest, DefaultsOfANewSchedule) {
  QNDPAutoRefresh r;
  int32_t v = -1;
  r.GetOn(v);
  EXPECT_EQ(v, 0);
  r.GetEditable(v);
  EXPECT_EQ(v, 1);
  r.GetRefreshable(v);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(r.GetMark(), 0);
  EXPECT_EQ(r.IsRefreshDue(), 0);
}

TEST_F(AutoRefreshTest, IsRefreshDueOverSchedulesAndClockTimes) {
  const Schedule once{.mode = kQNRefreshModeOnce, .start = At(10, 10, 0)};
  // Expected from 10:05: hours 3, 6 and 15 are due, each for three minutes. 13:05 to 13:07 is due
  // and 13:08 is not; 01:06 next day is 15 hours and one minute on, and 15 divides by 3.
  const Schedule hours3{.unit = kQNRefreshUnitHours, .period = 3, .start = At(10, 10, 5)};
  // Minutes have no grace: 14:50 is 285 minutes after 10:05, or 19 periods, and is due, while
  // 10:21 is 16 minutes on and is not.
  const Schedule minutes15{.unit = kQNRefreshUnitMinutes, .period = 15, .start = At(10, 10, 5)};
  const Schedule daily{.unit = kQNRefreshUnitDays, .period = 1, .start = At(10, 8, 0)};
  // Starts a minute before midnight so that the grace minutes fall on the next date. 00:01 on the
  // 13th is two days and two minutes after the start and still due; 00:00 on the 14th is three
  // days and one minute on, off the period.
  const Schedule every2days{.unit = kQNRefreshUnitDays, .period = 2, .start = At(10, 23, 59)};
  struct Case {
    const char* what;
    Schedule schedule;
    QNDateTime now;
    int32_t due;
  } cases[] = {
      {"off is never due", {.on = 0, .mode = kQNRefreshModeOnce, .start = At(10, 10, 0)}, At(10, 11, 0), 0},
      {"off periodic", {.on = 0, .unit = kQNRefreshUnitMinutes, .period = 1}, At(10, 10, 5), 0},

      {"once: before the time", once, At(10, 9, 59, 59), 0},
      {"once: at the time", once, At(10, 10, 0), 1},
      {"once: later that day", once, At(10, 15, 30), 1},
      {"once: another day", once, At(11, 10, 30), 0},
      {"once: the day before", once, At(9, 11, 0), 0},

      {"hours: three hours on", hours3, At(10, 13, 5), 1},
      {"hours: two minutes late", hours3, At(10, 13, 7), 1},
      {"hours: six hours, one minute late", hours3, At(10, 16, 6), 1},
      {"hours: three minutes late", hours3, At(10, 13, 8), 0},
      {"hours: two hours on", hours3, At(10, 12, 5), 0},
      {"hours: at the start", hours3, At(10, 10, 5), 1},
      {"hours: an hour before the start", hours3, At(10, 9, 5), 0},
      {"hours: three hours before the start", hours3, At(10, 7, 5), 0},
      {"hours: a minute before the stored minute", hours3, At(10, 13, 4), 0},
      {"hours: next day counts the hours across midnight", hours3, At(11, 1, 6), 1},
      {"hours: next day off the period", hours3, At(11, 2, 5), 0},

      {"minutes: quarter past", minutes15, At(10, 10, 20), 1},
      {"minutes: later hour", minutes15, At(10, 14, 50), 1},
      {"minutes: next day", minutes15, At(11, 0, 5), 1},
      {"minutes: off the period", minutes15, At(10, 10, 21), 0},
      {"minutes: minute 4 of a later hour", minutes15, At(10, 11, 4), 0},
      {"minutes: before the start", minutes15, At(10, 9, 50), 0},
      {"minutes: seconds before the stored moment", {.unit = kQNRefreshUnitMinutes, .period = 1,
                                                     .start = QNDateTime::FromParts(2024, 3, 10, 10, 5, 30)},
       At(10, 10, 5, 10), 0},

      {"days: at the time", daily, At(11, 8, 0), 1},
      {"days: two minutes after", daily, At(12, 8, 2), 1},
      {"days: three minutes after", daily, At(12, 8, 3), 0},
      {"days: not every hour", daily, At(11, 9, 0), 0},
      {"days: not every hour at minute 1", daily, At(11, 17, 1), 0},
      {"days: a minute before", daily, At(11, 7, 59), 0},
      {"days: before the start date", daily, At(9, 8, 0), 0},
      {"every 2 days: grace runs past midnight", every2days, At(13, 0, 1), 1},
      {"every 2 days: day 3 past midnight", every2days, At(14, 0, 0), 0},
      {"every 2 days: day 2", every2days, At(12, 23, 59), 1},
      {"every 2 days: day 2 grace past midnight", every2days, At(13, 0, 0), 1},
      {"every 2 days: day 1", every2days, At(11, 23, 59), 0},

      {"period 0 is never due", {.unit = kQNRefreshUnitMinutes, .period = 0}, At(10, 10, 5), 0},
      {"negative period is never due", {.unit = kQNRefreshUnitHours, .period = -3}, At(10, 13, 5), 0},
      {"unknown unit", {.unit = 7, .period = 1}, At(10, 11, 5), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The clock must stand at the case's moment before IsRefreshDue runs; if it cannot be set, the
    // test stops, since the later answers would mean nothing.
    ASSERT_TRUE(QNClock::SetForTest(c.now));
    EXPECT_EQ(Make(c.schedule).IsRefreshDue(), c.due);
  }
}

TEST_F(AutoRefreshTest, DailyScheduleIsDueOncePerDay) {
  // Poll every minute over three days: a daily schedule fires in one run of
  // three minutes per day, never 24 times a day.
  const QNDPAutoRefresh r = Make({.unit = kQNRefreshUnitDays, .period = 1, .start = At(10, 8, 0)});
  ASSERT_TRUE(QNClock::SetForTest(At(10, 0, 0)));
  int dueMinutes = 0;
  for (int minute = 0; minute < 3 * 24 * 60; ++minute) {
    // The answer is 0 or 1, so the sum counts due minutes. Polling runs from the 10th at 00:00 to
    // the 12th at 23:59 and finds 08:00, 08:01 and 08:02 on each day, nine in all.
    dueMinutes += r.IsRefreshDue();
    QNClock::Advance(60);
  }
  EXPECT_EQ(dueMinutes, 3 * 3);
}

TEST_F(AutoRefreshTest, InvalidStoredDateIsNeverDue) {
  // The clock below is set to this schedule's own start, so the invalid date is what has to keep
  // it from being due.
  QNDPAutoRefresh r = Make({.unit = kQNRefreshUnitMinutes, .period = 1});
  r.SetDate(QNDate::Invalid());
  ASSERT_TRUE(QNClock::SetForTest(At(10, 10, 5)));
  EXPECT_EQ(r.IsRefreshDue(), 0);
}

TEST_F(AutoRefreshTest, AssignmentCopiesEverything) {
  QNDPAutoRefresh a = Make({.unit = kQNRefreshUnitDays, .period = 4});
  a.SetSpareValue(3);
  a.SetEditable(0);
  a.SetRefreshable(0);
  a.SetExtraValue(9);
  QNDPAutoRefresh b;
  b = a;
  EXPECT_TRUE(b == a);
  QNDPAutoRefresh c(a);
  EXPECT_TRUE(c == a);
  // Changing the mark of the copy must break equality, which shows both that the mark is compared
  // and that b shares no state with a.
  b.SetMark(1);
  EXPECT_FALSE(b == a);
}

TEST_F(AutoRefreshTest, StoredFormKeepsUnitAndExtraValueApart) {
  QNDPAutoRefresh a = Make({.mode = 0, .unit = kQNRefreshUnitHours, .period = 6});
  a.SetSpareValue(21);
  a.SetEditable(0);
  a.SetExtraValue(33);
  QNMemoryStream stream;
  ASSERT_TRUE(QNWriteAutoRefresh(stream, a));
  const auto& b = stream.Bytes();
  // The stored form is ten four-byte values, 40 bytes. The distinct values 21, 6 and 33 tie the
  // spare value, the period and the extra value to offsets 0, 20 and 28.
  ASSERT_EQ(b.size(), 10u * 4);
  struct Field {
    size_t offset;
    int32_t value;
  } layout[] = {{0, 21}, {4, 0}, {8, 1}, {12, 1}, {16, 0}, {20, 6}, {24, 1}, {28, 33}};
  for (const Field& f : layout) {
    SCOPED_TRACE(f.offset);
    int32_t v = 0;
    // Copying the bytes out avoids reading an int32_t through a pointer into a byte buffer.
    std::memcpy(&v, b.data() + f.offset, 4);
    EXPECT_EQ(v, f.value);
  }
  QNDPAutoRefresh read;
  ASSERT_TRUE(QNReadAutoRefresh(stream, read));
  EXPECT_TRUE(read == a);
  int32_t unit = -1, extra = -1;
  read.GetUnit(unit);
  read.GetExtraValue(extra);
  EXPECT_EQ(unit, kQNRefreshUnitHours);
  EXPECT_EQ(extra, 33);

  // Through the archive form the document data manager calls, and by class.
  QNMemoryStream objects;
  {
    // The inner block ends the storing archive before a loading one opens on the same stream.
    QNArchive out(objects, QNArchive::Direction::Store);
    ASSERT_TRUE(QNWriteObject(out, a));
  }
  QNArchive in(objects, QNArchive::Direction::Load);
  std::unique_ptr<QNDPAutoRefresh> byClass;
  ASSERT_TRUE(QNReadAutoRefreshObject(in, byClass));
  EXPECT_TRUE(*byClass == a);
}

TEST_F(AutoRefreshTest, CorruptStreamFailsAndKeepsTheSchedule) {
  const QNDPAutoRefresh source = Make({.unit = kQNRefreshUnitMinutes, .period = 5});
  QNMemoryStream full;
  ASSERT_TRUE(QNWriteAutoRefresh(full, source));
  const auto bytes = full.Bytes();
  // Every length from 0 to 39 bytes has to fail, and the mark of 7 shows that a failed read leaves
  // the target as it was.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    QNMemoryStream in(bytes.data(), cut);
    QNDPAutoRefresh target;
    target.SetMark(7);
    EXPECT_FALSE(QNReadAutoRefresh(in, target));
    EXPECT_EQ(target.GetMark(), 7);
  }
  auto bad = bytes;
  // Offset 36 is the last of the ten values. Read lowest byte first, these bytes make 2147483647,
  // a positive number, so a check for negative times alone would not catch it.
  bad[36] = 0xFF;  // a time of day beyond a day
  bad[37] = 0xFF;
  bad[38] = 0xFF;
  bad[39] = 0x7F;
  QNMemoryStream in(bad);
  QNDPAutoRefresh target;
  QNSuccess s = QNReadAutoRefresh(in, target);
  EXPECT_FALSE(s);
  // The stream has its full length here, so the failure must be reported as a bad value.
  EXPECT_EQ(s.Code(), kQNArchiveBadValue);
  EXPECT_TRUE(target == QNDPAutoRefresh());
}
