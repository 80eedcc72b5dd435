// QNLocale: the user's regional settings as the system reads them.
//
// By default they come from the process environment's locale (LC_ALL,
// LC_NUMERIC, LC_TIME, LANG) without changing the process's C locale: the
// decimal separator and the date and time formats of that locale; the list
// separator is ";" where the decimal separator is "," and "," otherwise; the
// negative sign is "-". Tests set a complete QNLocaleInfo and reset it.
//
// Date formats use the pattern letters of QNFormatDate (dateformat.h).
#pragma once

#include "groundlib/qnstring.h"

enum class QNDateOrder : int { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2 };

struct QNLocaleInfo {
  QNString decimalSeparator = ".";
  QNString listSeparator = ",";
  QNString negativeSign = "-";
  QNDateOrder dateOrder = QNDateOrder::MonthDayYear;
  QNString shortDateFormat = "MM/dd/yy";
  // The short form with the full year, for texts that must keep the century.
  QNString longDateFormat = "MM/dd/yyyy";
  QNString timeFormat = "HH:mm:ss";
};

class QNLocale {
 public:
  // The settings in force (the test's, or the environment's).
  [[nodiscard]] static QNLocaleInfo Current();
  [[nodiscard]] static QNString DecimalSeparator() { return Current().decimalSeparator; }
  [[nodiscard]] static QNString ListSeparator() { return Current().listSeparator; }
  [[nodiscard]] static QNString NegativeSign() { return Current().negativeSign; }
  [[nodiscard]] static QNDateOrder DateOrder() { return Current().dateOrder; }
  [[nodiscard]] static QNString ShortDateFormat() { return Current().shortDateFormat; }
  [[nodiscard]] static QNString LongDateFormat() { return Current().longDateFormat; }
  [[nodiscard]] static QNString TimeFormat() { return Current().timeFormat; }

  // What the environment's locale gives, whatever a test set.
  [[nodiscard]] static QNLocaleInfo FromEnvironment();
  static void SetForTest(const QNLocaleInfo& info);
  static void Reset();
};
