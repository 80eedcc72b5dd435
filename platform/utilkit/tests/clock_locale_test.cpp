// Tests of the settable clock, the regional settings and the date and time
// texts by pattern and by locale.
#include <gtest/gtest.h>

#include "utilkit/clock.h"
#include "utilkit/dateformat.h"
#include "utilkit/regional_settings.h"

namespace {

// Runs the clock and the locale under fixed test values and checks the texts made from them. Both
// settings belong to the whole process, so the two fixtures undo them after each test; the format
// tests pass their patterns explicitly and need no fixture. Parsing is checked both ways: accepted
// texts must give the exact value, and refused dates must leave the output alone.
class ClockTest : public testing::Test {
 protected:
  void TearDown() override { QNClock::Reset(); }
};

TEST_F(ClockTest, SetAdvanceAndReset) {
  // One minute before midnight, on the day before a leap day, so a single step of 60 seconds
  // crosses both the day and the end of 28 February.
  const QNDateTime fixed = QNDateTime::FromParts(2024, 2, 28, 23, 59, 0);
  ASSERT_TRUE(QNClock::SetForTest(fixed));
  EXPECT_TRUE(QNClock::IsSet());
  EXPECT_EQ(QNClock::Now(), fixed);
  EXPECT_EQ(QNDate::Today(), QNDate::FromYMD(2024, 2, 28));
  EXPECT_EQ(QNTime::Now(), QNTime::FromHMS(23, 59, 0));
  QNClock::Advance(60);
  EXPECT_EQ(QNDateTime::Now(), QNDateTime::FromParts(2024, 2, 29, 0, 0, 0));
  // A negative step moves the clock back: 86400 seconds before 29 February 00:00 is 28 February
  // 00:00.
  QNClock::Advance(-86400);
  EXPECT_EQ(QNClock::Now(), QNDateTime::FromParts(2024, 2, 28, 0, 0, 0));
  // A refused value must not disturb the time set before, which the next line confirms.
  EXPECT_FALSE(QNClock::SetForTest(QNDateTime(QNDate::Invalid(), QNTime())));
  EXPECT_EQ(QNClock::Now(), QNDateTime::FromParts(2024, 2, 28, 0, 0, 0));

  QNClock::Reset();
  EXPECT_FALSE(QNClock::IsSet());
  QNDateTime machine = QNClock::Now();
  EXPECT_TRUE(machine.IsValid());
  EXPECT_GE(machine.Date().Year(), 2024);
}

TEST_F(ClockTest, AdvancingTheMachineClockFixesIt) {
  // Taken before Advance, which reads the machine clock itself. The difference is thus 3600 plus
  // the time spent between the two readings, for which 5 seconds are allowed.
  QNDateTime before = QNClock::Now();
  QNClock::Advance(3600);
  ASSERT_TRUE(QNClock::IsSet());
  int64_t moved = QNClock::Now().TotalSeconds() - before.TotalSeconds();
  EXPECT_GE(moved, 3600);
  EXPECT_LE(moved, 3600 + 5);
}

class LocaleTest : public testing::Test {
 protected:
  // TearDown runs even when an ASSERT leaves the test early, so the German settings cannot leak
  // into later tests.
  void TearDown() override { QNLocale::Reset(); }
};

TEST_F(LocaleTest, SetForTestOverridesAndResetRestores) {
  // Read before the override, to compare against once Reset has dropped the test settings.
  const QNLocaleInfo environment = QNLocale::FromEnvironment();
  QNLocaleInfo german;
  german.decimalSeparator = ",";
  german.listSeparator = ";";
  german.negativeSign = "-";
  german.dateOrder = QNDateOrder::DayMonthYear;
  german.shortDateFormat = "dd.MM.yy";
  german.longDateFormat = "dd.MM.yyyy";
  german.timeFormat = "HH:mm:ss";
  QNLocale::SetForTest(german);
  EXPECT_EQ(QNLocale::DecimalSeparator(), ",");
  EXPECT_EQ(QNLocale::ListSeparator(), ";");
  EXPECT_EQ(QNLocale::DateOrder(), QNDateOrder::DayMonthYear);
  EXPECT_EQ(QNFormatLocaleDate(QNDate::FromYMD(2024, 3, 7)), "07.03.24");
  QNDate d;
  // One-digit fields are accepted although the pattern has two letters for each, and the year 24
  // is read as 2024.
  ASSERT_TRUE(QNParseLocaleDate("7.3.24", d));
  EXPECT_EQ(d, QNDate::FromYMD(2024, 3, 7));

  QNLocale::Reset();
  EXPECT_EQ(QNLocale::DecimalSeparator(), environment.decimalSeparator);
  EXPECT_EQ(QNLocale::ShortDateFormat(), environment.shortDateFormat);
  EXPECT_EQ(QNLocale::DateOrder(), environment.dateOrder);
}

TEST_F(LocaleTest, EnvironmentGivesUsableFormats) {
  const QNLocaleInfo env = QNLocale::FromEnvironment();
  EXPECT_FALSE(env.decimalSeparator.IsEmpty());
  EXPECT_NE(env.listSeparator, env.decimalSeparator);
  // Whatever the locale, its own formats must read back what they write.
  const QNDate date = QNDate::FromYMD(2031, 11, 5);
  QNDate back;
  // The long format is used because its year has four digits. With two, 2031 would be written as
  // 31 and read back as 1931.
  ASSERT_TRUE(QNParseDate(QNFormatDate(date, env.longDateFormat.view()).view(),
                          env.longDateFormat.view(), back))
      << env.longDateFormat.c_str();
  EXPECT_EQ(back, date);
  // An afternoon hour shows whether a 12-hour format keeps its AM/PM mark: without it, 17 could
  // not be recovered.
  const QNTime time = QNTime::FromHMS(17, 4, 9);
  QNTime tback;
  ASSERT_TRUE(QNParseTime(QNFormatTime(time, env.timeFormat.view()).view(), env.timeFormat.view(),
                          tback))
      << env.timeFormat.c_str();
  EXPECT_EQ(tback, time);
}

TEST(DateFormat, FormatsByPattern) {
  struct Case {
    const char* pattern;
    const char* text;
  };
  const QNDate date = QNDate::FromYMD(2005, 1, 9);
  // Upper-case D and Y act like lower-case ones, quoted text is copied without its quotes, and two
  // quotes in a row stand for one apostrophe.
  const Case cases[] = {
      {.pattern = "dd/MM/yyyy", .text = "09/01/2005"},
      {.pattern = "DD-MM-YYYY", .text = "09-01-2005"},
      {.pattern = "M/d/yy", .text = "1/9/05"},
      {.pattern = "yyyy-MM-dd", .text = "2005-01-09"},
      {.pattern = "'Day' d", .text = "Day 9"},
      {.pattern = "d''MM", .text = "9'01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(QNFormatDate(date, c.pattern), c.text);
  }
  EXPECT_EQ(QNFormatDate(QNDate::Invalid(), "dd/MM/yyyy"), "");
  EXPECT_EQ(QNFormatTime(QNTime::FromHMS(0, 5, 7), "HH:mm:ss"), "00:05:07");
  // On the 12-hour clock hour 0 is written as 12 AM, and 13 as 01 PM.
  EXPECT_EQ(QNFormatTime(QNTime::FromHMS(0, 5, 7), "h:mm tt"), "12:05 AM");
  EXPECT_EQ(QNFormatTime(QNTime::FromHMS(13, 5, 7), "hh:mm:ss tt"), "01:05:07 PM");
}

TEST(DateFormat, ParsesByPatternAndRefusesBadTexts) {
  struct Case {
    const char* text;
    const char* pattern;
    bool ok;
    int year = 0, month = 0, day = 0;
  };
  // Two-digit years turn at 30: 29 means 2029, 30 means 1930. Surrounding blanks are allowed, but
  // a wrong separator, trailing text, a two-digit year under yyyy or a pattern without a day is
  // refused.
  const Case cases[] = {
      {.text = "29/02/2024", .pattern = "dd/MM/yyyy", .ok = true, .year = 2024, .month = 2, .day = 29},
      {.text = " 1/2/2024 ", .pattern = "dd/MM/yyyy", .ok = true, .year = 2024, .month = 2, .day = 1},
      {.text = "12/31/29", .pattern = "MM/dd/yy", .ok = true, .year = 2029, .month = 12, .day = 31},
      {.text = "12/31/30", .pattern = "MM/dd/yy", .ok = true, .year = 1930, .month = 12, .day = 31},
      {.text = "29/02/2023", .pattern = "dd/MM/yyyy", .ok = false},
      {.text = "29-02-2024", .pattern = "dd/MM/yyyy", .ok = false},
      {.text = "29/02/24", .pattern = "dd/MM/yyyy", .ok = false},
      {.text = "29/02/2024x", .pattern = "dd/MM/yyyy", .ok = false},
      {.text = "", .pattern = "dd/MM/yyyy", .ok = false},
      {.text = "02/2024", .pattern = "MM/yyyy", .ok = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" as " << c.pattern);
    // A date that no case expects, so that a refused parse which still wrote to its output would
    // be noticed.
    QNDate d = QNDate::FromYMD(1999, 9, 9);
    EXPECT_EQ(QNParseDate(c.text, c.pattern, d), c.ok);
    if (c.ok) EXPECT_EQ(d, QNDate::FromYMD(c.year, c.month, c.day));
    else EXPECT_EQ(d, QNDate::FromYMD(1999, 9, 9));
  }
  QNTime t;
  ASSERT_TRUE(QNParseTime("9:05:07", "HH:mm:ss", t));
  EXPECT_EQ(t, QNTime::FromHMS(9, 5, 7));
  // 12 am is hour 0, while 12 PM below stays 12.
  ASSERT_TRUE(QNParseTime("12:30 am", "h:mm tt", t));
  EXPECT_EQ(t, QNTime::FromHMS(0, 30, 0));
  ASSERT_TRUE(QNParseTime("12:30 PM", "h:mm tt", t));
  EXPECT_EQ(t, QNTime::FromHMS(12, 30, 0));
  EXPECT_FALSE(QNParseTime("24:00:00", "HH:mm:ss", t));
  // Hour 13 does not exist on a 12-hour clock, so it is refused even with a PM mark.
  EXPECT_FALSE(QNParseTime("13:00 PM", "h:mm tt", t));
}

}  // namespace
